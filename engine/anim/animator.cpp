/*
 * Advances the playing state of each layer and combines the resulting poses into one model
 * object's local placement. Play, SetBool and Advance first call EnsureStarted, which resets
 * parameters and layers when the controller pointer changes; the read-only queries never start
 * anything. Play and Advance end in ApplyPose, and SetBool reaches it through the transitions it
 * fires. Layers point into the controller's states, so that vector must not be reallocated while
 * an animator plays from it.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/services/log.h"

namespace dangle {

int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    // Bytes are read as unsigned; a sign-extended byte above 127 would change the id.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

SceneObject* Animator::ModelObject() const {
    if (SceneObject* m = model.Get()) return m;
    return &Object();
}

void Animator::ReportOnce(const std::string& problem) {
    // Matching is on the whole text, and the list outlives a controller change.
    if (std::find(reported_.begin(), reported_.end(), problem) != reported_.end()) return;
    reported_.push_back(problem);
    Log::Error("Animator: " + problem, LogContext{Object().Name(), Object().Id()});
}

// Parameters take their defaults and the default state starts the first time the animator is used,
// and again when its controller is replaced.
void Animator::EnsureStarted() {
    // The flag is needed beside the pointer: with no controller both pointers are null, yet layer
    // 0 must still be created. Only the address is compared, so editing a controller in place does
    // not restart it.
    if (started_ && startedWith_ == controller.get()) return;
    started_ = true;
    startedWith_ = controller.get();
    values_.clear();
    layers_.assign(1, Layer{});
    if (!controller) return;
    for (const AnimatorParameter& p : controller->parameters) values_[StringToHash(p.name)] = p.defaultValue;
    if (const AnimatorState* s = controller->FindState(controller->defaultState)) {
        layers_[0].state = s;
        layers_[0].starts = 1;
    }
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    EnsureStarted();
    if (layer < 0) layer = 0;
    if (layer >= MAX_LAYERS) {
        ReportOnce("no layer " + std::to_string(layer));
        return;
    }
    const AnimatorState* s = controller ? controller->FindState(state) : nullptr;
    if (!s) {
        ReportOnce("no state \"" + std::string(state) + "\"");
        return;
    }
    // Playing on layer 2 when only layer 0 exists also creates layer 1, which stays without a
    // state and is skipped.
    if (static_cast<int>(layers_.size()) <= layer) layers_.resize(static_cast<size_t>(layer) + 1);
    Layer& l = layers_[static_cast<size_t>(layer)];
    // The sentinel is minus infinity, so it must be replaced before it is multiplied into a time
    // below.
    if (normalizedTime == CONTINUE) {
        if (l.state == s) return;
        normalizedTime = 0.0f;
    }
    l.state = s;
    l.time = normalizedTime * s->length;
    ++l.starts;
    ApplyPose();
}

void Animator::SetBool(int id, bool value) {
    EnsureStarted();
    auto it = values_.find(id);
    if (it == values_.end()) {
        ReportOnce("no parameter with id " + std::to_string(id));
        return;
    }
    // Setting the same value every frame therefore does not restart the state.
    if (it->second == value) return;
    it->second = value;
    if (!controller) return;
    // Every match runs, in list order. With true leading to A and false to B, clearing the
    // parameter during A first returns to the default state, then plays B.
    for (const AnimatorTransition& t : controller->transitions) {
        if (StringToHash(t.parameter) != id) continue;
        if (value == t.value) {
            Play(t.state, 0, 0.0f);
        } else if (CurrentState(0) == t.state && !controller->defaultState.empty()) {
            Play(controller->defaultState, 0, 0.0f);
        }
    }
}

bool Animator::GetBool(int id) const {
    auto it = values_.find(id);
    if (it != values_.end()) return it->second;
    // Before the first start the values are empty, so the authored default is read directly.
    if (!started_ && controller)
        for (const AnimatorParameter& p : controller->parameters)
            if (StringToHash(p.name) == id) return p.defaultValue;
    return false;
}

std::string Animator::CurrentState(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return "";
    const Layer& l = layers_[static_cast<size_t>(layer)];
    return l.state ? l.state->name : "";
}

float Animator::Normalized(const Layer& l) const {
    // A state without length counts as finished, which also avoids dividing by zero.
    if (!l.state || l.state->length <= 0.0f) return l.state ? 1.0f : 0.0f;
    const float n = l.time / l.state->length;
    // Floor also wraps negative time: -0.5 s of a 2 s loop gives 0.75.
    if (l.state->loop) return n - std::floor(n);
    return std::clamp(n, 0.0f, 1.0f);
}

float Animator::NormalizedTime(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.0f;
    return Normalized(layers_[static_cast<size_t>(layer)]);
}

float Animator::StateTime(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0.0f;
    return layers_[static_cast<size_t>(layer)].time;
}

int Animator::StateStartCount(int layer) const {
    if (layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
    return layers_[static_cast<size_t>(layer)].starts;
}

void Animator::Advance(float dt) {
    EnsureStarted();
    for (Layer& l : layers_) {
        if (!l.state) continue;
        l.time += dt * speed;
        // A state that holds its end does not need its time to grow without bound.
        if (!l.state->loop) l.time = std::clamp(l.time, 0.0f, std::max(l.state->length, 0.0f));
    }
    ApplyPose();
}

void Animator::ApplyPose() {
    SceneObject* m = ModelObject();
    Transform& t = m->GetTransform();
    // The rest placement is captured once, before the first write; poses build on it, so they do
    // not accumulate over frames.
    if (!rest_.captured) {
        rest_.captured = true;
        rest_.position = t.LocalPosition();
        rest_.rotation = t.LocalRotation();
        rest_.scale = t.LocalScale();
    }
    glm::vec3 offset(0.0f);
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 scale(1.0f);
    for (const Layer& l : layers_) {
        if (!l.state) continue;
        const PoseDelta d = l.state->Evaluate(Normalized(l));
        offset += d.offset;
        // Order matters: each layer turns within the frame left by the layers before it.
        rotation = rotation * d.rotation;
        scale *= d.scale;
    }
    t.SetLocalPosition(rest_.position + offset);
    t.SetLocalRotation(rest_.rotation * rotation);
    t.SetLocalScale(rest_.scale * scale);
}

void Animator::OnFrame() {
    Scene* scene = GetScene();
    // Without a scene the time stands still, but the pose is still applied.
    Advance(scene ? scene->Clock().deltaTime : 0.0f);
}

void RegisterAnimTypes() {
    TypeRegistry::Register<Animator>();
    TypeRegistry::RegisterAsset<AnimatorController>();
}

}  // namespace dangle
