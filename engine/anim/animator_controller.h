#pragma once
// The authored part of an animator: its states (each a procedural pose over a length of time), its
// bool parameters and the transitions those parameters drive. A data asset, shared by every
// animator that names it.
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/reflect/type_info.h"

namespace dangle {

// The procedural motions a state can drive. Every pose is a function of the state's normalised
// time t (0 at the start, 1 at the end of one pass) and of the state's amplitude a:
//   Still      no change of the rest pose;
//   Run        a run cycle: two bounces of 0.12·a per pass, a forward lean of 12°·a about x and a
//              sway of ±6°·a about z;
//   FallOver   a fall over backwards: a turn of up to 90° about x and a drop of 0.1·a, easing in;
//   Breathe    breathing: the height swells by ±3 %·a, the width shrinks by half as much;
//   HopShrink  a hop of height a (a parabola over the pass) while the scale shrinks from 1 to 0;
//   Spin       a full turn about the vertical axis, 360° over the pass;
//   Flail      a falling flail: a rock of ±15°·a about z twice per pass, arms-up stretch of 5 %·a.
enum class AnimPose { Still, Run, FallOver, Breathe, HopShrink, Spin, Flail };

DANGLE_ENUM_INFO(AnimPose, "pose", {AnimPose::Still, "Still"}, {AnimPose::Run, "Run"},
                 {AnimPose::FallOver, "FallOver"}, {AnimPose::Breathe, "Breathe"},
                 {AnimPose::HopShrink, "HopShrink"}, {AnimPose::Spin, "Spin"}, {AnimPose::Flail, "Flail"})

// A change of the rest pose: added to the position, applied after the rotation, multiplied into
// the scale.
struct PoseDelta {
    glm::vec3 offset{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

struct AnimatorState {
    static constexpr const char* TYPE_NAME = "AnimatorState";
    std::string name;
    float length = 1.0f;  // seconds of one pass at speed 1
    bool loop = false;    // a looping state wraps; another holds its last pose
    AnimPose pose = AnimPose::Still;
    float amplitude = 1.0f;

    static void Reflect(FieldBuilder<AnimatorState>& b) {
        b.Field("name", &AnimatorState::name)
            .Field("length", &AnimatorState::length)
            .Field("loop", &AnimatorState::loop)
            .Field("pose", &AnimatorState::pose)
            .Field("amplitude", &AnimatorState::amplitude);
    }

    // The pose at normalised time t (taken as it is; the animator wraps or clamps it first).
    PoseDelta Evaluate(float t) const;
};

struct AnimatorParameter {
    static constexpr const char* TYPE_NAME = "AnimatorParameter";
    std::string name;
    bool defaultValue = false;

    static void Reflect(FieldBuilder<AnimatorParameter>& b) {
        b.Field("name", &AnimatorParameter::name).Field("defaultValue", &AnimatorParameter::defaultValue);
    }
};

// When `parameter` becomes `value`, the animator plays `state` from its start; when it leaves
// `value` while `state` is playing, the animator returns to the default state.
struct AnimatorTransition {
    static constexpr const char* TYPE_NAME = "AnimatorTransition";
    std::string parameter;
    bool value = true;
    std::string state;

    static void Reflect(FieldBuilder<AnimatorTransition>& b) {
        b.Field("parameter", &AnimatorTransition::parameter)
            .Field("value", &AnimatorTransition::value)
            .Field("state", &AnimatorTransition::state);
    }
};

struct AnimatorController {
    static constexpr const char* TYPE_NAME = "AnimatorController";
    std::vector<AnimatorState> states;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;  // played when an animator starts; may be empty

    static void Reflect(FieldBuilder<AnimatorController>& b) {
        b.Field("states", &AnimatorController::states)
            .Field("parameters", &AnimatorController::parameters)
            .Field("transitions", &AnimatorController::transitions)
            .Field("defaultState", &AnimatorController::defaultState);
    }

    const AnimatorState* FindState(std::string_view name) const;
    const AnimatorParameter* FindParameter(std::string_view name) const;
};

}  // namespace dangle
