// Changing a rope after it was built: cutting, drop physics, input layers and lengthening.
#include <algorithm>

#include "engine/scene/layers.h"
#include "engine/scene/log_context.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "game/rope/rope.h"
#include "game/rope/rope_level_hooks.h"

namespace dangle {

// Looks the segment up before setting hasBeenCut, so an object that is not in ropeSegments is
// reported and the rope can still be cut later.
void Rope::SliceFrom(SceneObject& segment, int newLayer) {
    if (hasBeenCut) return;
    const auto at = std::find_if(ropeSegments.begin(), ropeSegments.end(),
                                 [&](const Handle<SceneObject>& h) { return h.Get() == &segment; });
    if (at == ropeSegments.end()) {
        Log::Error("Rope.SliceFrom: " + segment.Name() + " is not a segment of this rope", ContextOf(Object()));
        return;
    }
    hasBeenCut = true;
    for (size_t i = 0; i < ropeSegments.size(); ++i) {
        SceneObject* entry = ropeSegments[i].Get();
        if (!entry) continue;
        entry->SetLayer(newLayer);
        // The last entry of a built rope is the end body's object, so the last entry changes layer
        // itself while its first child keeps the layer it has.
        if (i + 1 < ropeSegments.size() && entry->ChildCount() > 0) entry->Child(0)->SetLayer(newLayer);
    }
    // The index is taken now because the resize below invalidates the iterator.
    const size_t index = static_cast<size_t>(at - ropeSegments.begin());
    const glm::vec3 position = segment.GetTransform().Position();
    if (Hinge2D* joint = segment.Get<Hinge2D>()) GetScene()->Destroy(joint);
    // The tail is copied before the list is shortened. With 10 entries and a cut at entry 4,
    // ropeSegments2 receives entries 4 to 9 and ropeSegments keeps 0 to 3.
    ropeSegments2.assign(ropeSegments.begin() + static_cast<long>(index), ropeSegments.end());
    ropeSegments.resize(index);
    Object().SetActive(false);
    if (Body2D* end = endObject.Get()) end->WakeUp();
    if (RopeLevelHooks* level = Object().FindInAncestors<RopeLevelHooks>()) level->OnRopeCut(*this, position);
}

// Walks ropeSegments alone, so after a cut the entries held in ropeSegments2 keep their drag and
// gravity scale.
void Rope::ChangeRopePysicsForDrop() {
    if (Log::Listened()) Log::Info("ChangeRopePysicsForDrop " + Object().Name(), ContextOf(Object()));
    for (const auto& h : ropeSegments) {
        SceneObject* entry = h.Get();
        if (!entry) continue;
        if (Body2D* body = entry->Get<Body2D>()) {
            body->SetLinearDrag(0.0f);
            body->SetGravityScale(DROP_GRAVITY_SCALE);
        }
    }
}

void Rope::SetRaycastEnable(bool enable) {
    const char* name = enable ? "Rope" : "Rope Input Disable";
    // The layer is resolved before the loop, so an unknown name leaves the whole chain unchanged.
    const int layer = Layers::NameToLayer(name);
    if (layer < 0) {
        Log::Error(std::string("Rope.SetRaycastEnable: no layer named \"") + name + "\"", ContextOf(Object()));
        return;
    }
    for (const auto& h : ropeSegments) {
        SceneObject* entry = h.Get();
        if (!entry) continue;
        entry->SetLayer(layer);
        for (const auto& child : entry->Children()) child->SetLayer(layer);
    }
}

// Copies entry 1 and places the copy between entries 0 and 1: a chain A, B, C becomes A, copy, B,
// C. The copy takes over the body that B was tied to, and B is then tied to the copy.
void Rope::IncreaseRopeLength() {
    SceneObject* source = ropeSegments.size() >= 2 ? ropeSegments[1].Get() : nullptr;
    Hinge2D* sourceJoint = source ? source->Get<Hinge2D>() : nullptr;
    if (!sourceJoint) {
        Log::Error("Rope.IncreaseRopeLength: entry 1 is not a segment", ContextOf(Object()));
        return;
    }
    // Read before sourceJoint is pointed at the copy, which would lose the body the copy must hang
    // on.
    Body2D* before = sourceJoint->ConnectedBody().Get();
    SceneObject* added = GetScene()->Copy(*source, source->Parent());
    if (Body2D* body = added->Get<Body2D>()) body->SetLinearDrag(LENGTHENED_SEGMENT_DRAG);
    added->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 0.0f});
    if (Hinge2D* joint = added->Get<Hinge2D>()) {
        joint->Connect(before, {0.0f, 0.0f}, {0.0f, -1.0f});
    }
    sourceJoint->SetConnectedBody(added->Get<Body2D>());
    ropeSegments.insert(ropeSegments.begin() + 1, Handle<SceneObject>(added));
    // The chain now has one more entry than the tube was shaped for, so the mesh is marked as not
    // built.
    if (RopeRenderer* renderer = ropeRenderer1.Get()) renderer->isInitialized = false;
}

Routine Rope::IncreaseLength(float loop) {
    co_await WaitFrame{};
    int i = 0;
    // The count is compared as a float: a loop of 2.5 adds three segments (i = 0, 1, 2), and zero
    // or a negative value adds none.
    while (static_cast<float>(i) < loop) {
        co_await WaitSeconds{LENGTHENING_WAIT};
        // Tested after the wait because the rope may be cut during it, and entry 1 may then have
        // left ropeSegments.
        if (hasBeenCut) co_return;
        IncreaseRopeLength();
        ++i;
    }
}

RoutineHandle Rope::IncreaseRopeLengthSlowly(float loop) { return StartRoutine(*this, IncreaseLength(loop)); }

}  // namespace dangle
