#pragma once
// A clickable element. A click is a press of the primary pointer over the button followed by its
// release over the same button (UiEventSystem), while the button is interactable, enabled and active
// in the tree. The pointer finds a button through the topmost raycast-target graphic under it: the
// first Button on that graphic's object or above it.
//
// A click runs the authored calls of `onClick` first, in their order, then the listeners added in
// code, in the order they were added. A call or listener may deactivate or destroy the button; the
// ones after it still run unless the button itself is destroyed at once.
//
// Authored calls name a component operation registered with ButtonMethods:
//   "onClick": [ {"target": {"ref": "/components/0"}, "method": "GoToNextLevelInstant", "argument": true} ]
// A target that names an object means the first component on it that has the operation.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/ui/button_methods.h"

namespace dangle {

struct ButtonCall {
    Handle<Component> target;
    std::string method;
    ButtonArgument argument;

    // Calls the operation; nothing when the target is gone or the operation is not registered.
    void Invoke() const;
};

template <>
struct Codec<ButtonCall> : FieldCodec {
    std::string TypeName() const override { return "button call"; }
    void Copy(const void* src, void* dst, CopyContext& ctx) const override;
    bool Load(void* dst, const nlohmann::json& j, LoadContext& ctx, const std::string& pointer) const override;
};

class Button : public Component {
    DANGLE_COMPONENT(Button)
public:
    using ListenerId = uint64_t;

    static void Reflect(FieldBuilder<Button>& b) {
        b.Field("interactable", &Button::interactable).Field("onClick", &Button::onClick);
    }

    bool interactable = true;
    std::vector<ButtonCall> onClick;

    ListenerId AddListener(std::function<void()> listener);
    void RemoveListener(ListenerId id);
    // Removes the listeners added in code; the authored calls stay.
    void RemoveAllListeners();
    size_t ListenerCount() const { return listeners_.size(); }

    // Whether a pointer click would run it now.
    bool IsInteractable() const { return interactable && IsActiveAndEnabled(); }
    // What a click runs: the authored calls, then the listeners (whether interactable or not; the
    // pointer path checks that first).
    void InvokeClick();

private:
    struct Listener {
        ListenerId id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace dangle
