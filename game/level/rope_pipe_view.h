#pragma once
// The counter next to a pipe: how many characters are still inside (empty once it is empty).
#include <string>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace dangle {

class RuntimeRopeCharacterGenerator;
class Text;

class RopePipeView : public Component {
    DANGLE_COMPONENT(RopePipeView)
public:
    static void Reflect(FieldBuilder<RopePipeView>& b);

    Handle<Text> countLabel;
    Handle<RuntimeRopeCharacterGenerator> runtimeRopeCharacterGenerator;

    // counter + 1 in decimal, or empty when the pipe is empty.
    void UpdateView();
    // The text last shown (also without a label).
    const std::string& ShownText() const { return text_; }

protected:
    // The number of characters the pipe was authored with.
    void OnFirstFrame() override;

private:
    static void ReflectLabel(FieldBuilder<RopePipeView>& b);
    void Show(std::string text);
    std::string text_;
};

}  // namespace dangle
