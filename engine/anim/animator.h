#pragma once
// Plays the states of an AnimatorController on a model: every frame the current state of each
// layer advances by the frame time × `speed`, and the model object's local placement is set to its
// rest placement changed by the states' poses (layer 0 first).
//
//   animator->Play("Spin", 0, 0.5f);              // half-way through "Spin"
//   animator->SetBool(Animator::StringToHash("Fall"), true);
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"

namespace dangle {

class Animator : public Component {
    DANGLE_COMPONENT(Animator)
public:
    static constexpr int MAX_LAYERS = 4;
    // Play's default: keep a state that already plays on the layer, start another from its start.
    static constexpr float CONTINUE = -std::numeric_limits<float>::infinity();

    AssetRef<AnimatorController> controller;
    // The object whose local placement the poses drive; empty means the animator's own object.
    Handle<SceneObject> model;
    float speed = 1.0f;

    static void Reflect(FieldBuilder<Animator>& b) {
        b.Field("controller", &Animator::controller).Field("model", &Animator::model).Field("speed", &Animator::speed);
    }

    // The id of a parameter (or state) name: a 32-bit FNV-1a hash of its bytes.
    static int StringToHash(std::string_view name);

    // Plays `state` on `layer` (a negative layer means layer 0) from `normalizedTime` (0 its start,
    // 0.5 half-way through one pass). An unknown state is reported on the error log and ignored.
    void Play(std::string_view state, int layer = -1, float normalizedTime = CONTINUE);

    void SetBool(int id, bool value);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    bool GetBool(int id) const;
    bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }

    // Inspection (tools and tests).
    std::string CurrentState(int layer = 0) const;  // "" when the layer plays nothing
    float NormalizedTime(int layer = 0) const;      // wrapped for a loop, clamped to [0, 1] otherwise
    float StateTime(int layer = 0) const;           // seconds of state time since the state started
    int StateStartCount(int layer = 0) const;       // how many times a state was started on the layer

    // Advances every layer by `dt` × speed and applies the pose (the frame callback does this).
    void Advance(float dt);
    // Applies the pose of the current states without advancing.
    void ApplyPose();

protected:
    void OnFrame() override;

private:
    struct Layer {
        const AnimatorState* state = nullptr;
        float time = 0.0f;  // seconds into the state
        int starts = 0;
    };
    struct Rest {
        bool captured = false;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };

    void EnsureStarted();
    SceneObject* ModelObject() const;
    float Normalized(const Layer& layer) const;
    void ReportOnce(const std::string& problem);

    std::vector<Layer> layers_;
    std::unordered_map<int, bool> values_;
    Rest rest_;
    bool started_ = false;
    const AnimatorController* startedWith_ = nullptr;
    std::vector<std::string> reported_;
};

// Registers the animator and its controller asset for content files (idempotent).
void RegisterAnimTypes();

}  // namespace dangle
