/*
 * Builds a rope from hinged copies of a segment template and draws it as a tube through their
 * positions. Init sizes the rope, creates the segments and prepares the tube; OnCreate does the
 * same for a rope marked isRuntime, but takes its segments as already present. Both set
 * isInitialized, without which OnFrame does nothing. The shared list ropeSegments runs from start
 * to end, and CreateRope closes it with the end body's object, so the tube reaches that body.
 */
#include "game/rope/rope.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "engine/scene/log_context.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/services/std_compat.h"
#include "game/rope/rope_level_hooks.h"
#include "game/rope/rope_segment_view.h"

namespace dangle {

void Rope::Reflect(FieldBuilder<Rope>& b) {
    b.Field("pipeId", &Rope::pipeId)
        .Field("startObject", &Rope::startObject)
        .Field("endObject", &Rope::endObject)
        .Field("segmentCount", &Rope::segmentCount)
        .Field("segmentTemplate", &Rope::segmentTemplate)
        .Field("hasOverride", &Rope::hasOverride)
        .Field("referenceDistance", &Rope::referenceDistance)
        .Field("segmentCountForReferenceDistance", &Rope::segmentCountForReferenceDistance)
        .Field("ropeSegments", &Rope::ropeSegments)
        .Field("ropeRenderer1", &Rope::ropeRenderer1)
        .Field("subdivisions", &Rope::subdivisions)
        .Field("radius", &Rope::radius)
        .Field("isRendererEnable", &Rope::isRendererEnable)
        .Field("isRuntime", &Rope::isRuntime);
}

std::string RopeNumberText(float value) {
    char buf[64];
    auto [end, ec] = ToChars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return std::to_string(value);
    // The string is cut at `end`, so the buffer needs no terminator.
    return std::string(buf, end);
}

// ---- count and length ----------------------------------------------------------------------------------

float Rope::SegmentsNeeded(float distance, float referenceDistance, int countForReference) {
    // With a reference of 10 segments per 5 units, a distance of 3.7 gives 37 / 5 = 7.4, which the
    // caller truncates to 7.
    return distance * static_cast<float>(countForReference) / referenceDistance;
}

// Both bodies must be set before this runs; Init and OnCreate check that first. `creationStep`
// only adds a log line and does not affect the result.
void Rope::ComputeSegmentCountAndLength(bool creationStep) {
    const glm::vec2 s = startObject->Position();
    const glm::vec2 e = endObject->Position();
    const float d = glm::length(e - s);
    // Multiply first, then divide, in single precision; truncate toward zero. A quotient that is not
    // finite or does not fit an int (a reference distance of 0) counts as 0 and ends at 3 below.
    const float quotient = SegmentsNeeded(d, referenceDistance, segmentCountForReferenceDistance);
    // Casting a float outside the int range is undefined, so the range is tested first. The limit
    // is 2^31 because a float can hold it exactly, unlike the largest int.
    const bool fits = std::isfinite(quotient) && quotient > -2147483648.0f && quotient < 2147483648.0f;
    segmentCount = fits ? static_cast<int>(quotient) : 0;
    Log::Info("segmentCount : " + std::to_string(segmentCount));
    if (segmentCount > MAX_SEGMENT_COUNT) {
        Log::Error("Rope: " + std::to_string(segmentCount) + " segments for a length of " + RopeNumberText(d) +
                       " is more than " + std::to_string(MAX_SEGMENT_COUNT) + "; building it with " +
                       std::to_string(MAX_SEGMENT_COUNT),
                   ContextOf(Object()));
        segmentCount = MAX_SEGMENT_COUNT;
    }
    // With the reference of 10 per 5 units, a rope 1 unit long works out at 2 segments and is
    // raised to 3, each a third of a unit long.
    if (segmentCount <= 2) {
        segmentCount = 3;
        Log::Info("Updated segmentCount : " + std::to_string(segmentCount));
    }
    // Dividing by the final count, after the cap and the minimum, makes the segments add up to the
    // distance: 5 units in 10 segments gives 0.5 each.
    segmentLength = d / static_cast<float>(segmentCount);
    if (creationStep) Log::Info("segmentLength : " + RopeNumberText(segmentLength));
    // Bodies at the same spot would give length 0, and CreateRope uses this length as the
    // segments' scale. Once the minimum applies, the segments together are longer than the gap.
    if (segmentLength < MIN_SEGMENT_LENGTH) {
        segmentLength = MIN_SEGMENT_LENGTH;
        Log::Info("updated segmentLength : " + RopeNumberText(segmentLength));
    }
}

void Rope::Init(const DefaultRopeSettings* defaultRopeSettings) {
    if (!defaultRopeSettings) {
        Log::Error("Rope.Init: no DefaultRopeSettings; using 5 and 10", ContextOf(Object()));
        Init(DefaultRopeSettings{});
        return;
    }
    Init(*defaultRopeSettings);
}

void Rope::Init(const DefaultRopeSettings& defaultRopeSettings) {
    if (!startObject || !endObject) {
        Log::Error("Rope.Init: startObject and endObject must be set", ContextOf(Object()));
        return;
    }
    // The list is tested as well as the flag because a rope can hold segments from its content
    // data before it is initialised.
    if (isInitialized || !ropeSegments.empty()) {
        Log::Error("Rope.Init: the rope is built already", ContextOf(Object()));
        return;
    }
    // A rope with an override keeps its own two reference values; any other takes the level's, and
    // they must be in place before the count is computed.
    if (!hasOverride) {
        referenceDistance = defaultRopeSettings.referenceDistance;
        segmentCountForReferenceDistance = defaultRopeSettings.segmentCountForReferenceDistance;
    }
    // CreateRope reads the segmentCount and segmentLength set here, so this has to come first.
    ComputeSegmentCountAndLength(false);
    CreateRope();
    InitialiseRenderer(ropeRenderer1.Get());
    isInitialized = true;
}

void Rope::OnCreate() {
    if (!isRuntime) return;
    if (!startObject || !endObject) {
        Log::Error("Rope: a pre-built rope needs startObject and endObject", ContextOf(Object()));
        return;
    }
    // No level settings reach this path: the count comes from the rope's own reference values. The
    // existing segments are neither created nor rescaled.
    ComputeSegmentCountAndLength(true);
    InitialiseRenderer(ropeRenderer1.Get());
    isInitialized = true;
}

// ---- the chain -------------------------------------------------------------------------------------------

void Rope::CreateRope() {
    Scene* scene = GetScene();
    SceneObject* segmentTemplateObject = segmentTemplate.Get();
    if (!scene || !segmentTemplateObject) {
        Log::Error("Rope.CreateRope: no segment template", ContextOf(Object()));
        return;
    }
    const glm::vec2 s = startObject->Position();
    const glm::vec2 e = endObject->Position();
    const glm::vec2 v = e - s;
    const float len = glm::length(v);
    // Bodies that nearly coincide have no usable direction. A zero vector avoids dividing by zero
    // and places all segments at the start.
    const glm::vec2 dir = len > 0.00001f ? v / len : glm::vec2(0.0f);

    for (int i = 0; i < segmentCount; ++i) {
        // Segment 0 sits on the start body and each next one a segment length further on: for 10
        // segments of 0.5 the offsets run from 0 to 4.5.
        const glm::vec2 p = s + dir * (segmentLength * static_cast<float>(i));
        SceneObject* seg = scene->Copy(*segmentTemplateObject, nullptr, glm::vec3(p, 0.0f),
                                       glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // The scale puts the local point (0, 1), which the hinges and MiddleSegmentPoints use, one
        // segment length from the segment's origin.
        seg->GetTransform().SetLocalScale(glm::vec3(segmentLength));
        seg->SetParent(&Object(), true);
        if (Hinge2D* joint = seg->Get<Hinge2D>()) {
            if (i == 0) {
                joint->Connect(startObject, {0.0f, 0.0f}, {0.0f, 0.0f});
            } else {
                // Each pass appends exactly one entry, and Init refuses a list that is not empty,
                // so index i - 1 is the segment made just before.
                SceneObject* previous = ropeSegments[static_cast<size_t>(i) - 1].Get();
                joint->Connect(previous ? previous->Get<Body2D>() : nullptr, {0.0f, 1.0f}, {0.0f, 0.0f});
            }
        } else {
            Log::Error("Rope.CreateRope: the segment template has no hinge joint", ContextOf(Object()));
        }
        ropeSegments.emplace_back(seg);
    }

    // End attachment: the end body's own hinge takes the last segment when it is free; otherwise
    // (it already holds something else) the last segment gets a hinge of its own to the end body.
    SceneObject* last = ropeSegments.empty() ? nullptr : ropeSegments.back().Get();
    Body2D* lastBody = last ? last->Get<Body2D>() : nullptr;
    if (lastBody) {
        Hinge2D* endJoint = endObject->Object().Get<Hinge2D>();
        if (endJoint && !endJoint->ConnectedBody()) {
            endJoint->SetConnectedBody(lastBody);
        } else {
            Hinge2D* joint = last->Add<Hinge2D>();
            joint->Connect(endObject, {0.0f, 0.0f}, {0.0f, 0.0f});
        }
    }
    // Added only after the last segment has been looked up, since from here on the back of the
    // list is the end body. A rope of 10 segments has 11 entries.
    ropeSegments.emplace_back(&endObject->Object());
}

// Gives the two ends of the segment halfway along the rope. Entries without a RopeSegmentView are
// passed over. The results are meaningful only when this returns true, because a point that is not
// finite is written before it is rejected.
bool Rope::MiddleSegmentPoints(glm::vec3& lower, glm::vec3& upper) const {
    std::vector<const SceneObject*> segments;
    for (const auto* list : {&ropeSegments, &ropeSegments2})
        for (const auto& h : *list)
            if (const SceneObject* o = h.Get(); o && o->Get<RopeSegmentView>()) segments.push_back(o);
    if (segments.empty()) return false;
    // Of 10 segments this takes index 5, of 3 index 1; the list is not empty here, so the index is
    // valid.
    const SceneObject* s = segments[segments.size() / 2];
    lower = s->GetTransform().Position();
    upper = s->GetTransform().TransformPoint({0.0f, 1.0f, 0.0f});
    // A segment flung beyond float range has no point a finger could cut.
    return std::isfinite(lower.x) && std::isfinite(lower.y) && std::isfinite(upper.x) && std::isfinite(upper.y);
}

void Rope::InitialiseRenderer(RopeRenderer* ropeRenderer) {
    if (!ropeRenderer) {
        // The rope still hangs and can be cut; it is only not drawn.
        Log::Error("Rope: no tube renderer (ropeRenderer1); the rope is not drawn", ContextOf(Object()));
        return;
    }
    RopeLevelHooks* level = Object().FindInAncestors<RopeLevelHooks>();
    SceneObject& tube = ropeRenderer->Object();
    // The tube goes under the level's object, or to the root without a level. It therefore does
    // not follow the rope's active state, and OnFrame and OnDisable switch it themselves.
    tube.SetParent(level ? &level->LevelObject() : nullptr, true);
    // Moved out of a tree that is being activated, an active tube would miss its own activation.
    if (tube.ActiveInTree() && !ropeRenderer->WasCreated()) {
        tube.SetActive(false);
        tube.SetActive(true);
    }
    ropeRenderer->ResetTransformation();
}

void Rope::LinkToFirstPoint(Body2D& body) {
    SceneObject* first = ropeSegments.empty() ? nullptr : ropeSegments.front().Get();
    Hinge2D* joint = first ? first->Get<Hinge2D>() : nullptr;
    if (!joint) {
        Log::Error("Rope.LinkToFirstPoint: the first chain entry has no hinge joint", ContextOf(Object()));
        return;
    }
    joint->Connect(&body, {0.0f, 0.0f}, {0.0f, 0.0f});
    // OnFrame deactivates a rope whose startObject is gone, so the handle has to move to the new
    // body. A failed link leaves it as it was.
    startObject = &body;
}

void Rope::LinkObjectOnLastPoint(Hinge2D& joint) {
    SceneObject* last = ropeSegments.empty() ? nullptr : ropeSegments.back().Get();
    // Here the caller's joint holds the chain's last entry, so the new end is the body on the
    // joint's own object. The list itself stays unchanged.
    joint.Connect(last ? last->Get<Body2D>() : nullptr, {0.0f, 0.0f}, {0.0f, 0.0f});
    endObject = joint.Object().Get<Body2D>();
}

// ---- per frame ---------------------------------------------------------------------------------------------

void Rope::ChainPositions(std::vector<glm::vec3>& out) const {
    // Clearing keeps the vector's capacity, so a buffer passed in again need not grow each time.
    // Entries that no longer exist are skipped and the tube joins their neighbours directly.
    out.clear();
    for (const auto& h : ropeSegments)
        if (const SceneObject* o = h.Get()) out.push_back(o->GetTransform().Position());
}

// Offers a straight line between the two bodies only until the rope is initialised; after that it
// returns false and leaves both points untouched.
bool Rope::DebugLine(glm::vec3& from, glm::vec3& to) const {
    if (isInitialized || !startObject || !endObject) return false;
    from = startObject->Object().GetTransform().Position();
    to = endObject->Object().GetTransform().Position();
    return true;
}

void Rope::OnFrame() {
    if (!isInitialized) return;
    RopeRenderer* renderer = ropeRenderer1.Get();
    MeshRenderer* meshRenderer = renderer ? renderer->meshRenderer.Get() : nullptr;
    if (!isRendererEnable) {
        if (meshRenderer) meshRenderer->SetEnabled(false);
        // A rope with drawing switched off stops here, so the fall test and the reshaping below do
        // not run for it.
        return;
    }
    if (meshRenderer) meshRenderer->SetEnabled(true);

    const SceneObject* first = ropeSegments.empty() ? nullptr : ropeSegments.front().Get();
    // The first entry stands for the whole rope: once it drops below the limit, or either end body
    // is gone, the rope is switched off.
    if (!startObject || !endObject || (first && first->GetTransform().Position().y < FALL_LIMIT_Y)) {
        Object().SetActive(false);
        return;
    }

    // The old value decides this frame and the flipped one the next: false, true, false means
    // reshape, skip, reshape.
    const bool parity = alternateFrame;
    alternateFrame = !parity;
    // The tube is reshaped every second frame, only in frames that are drawn; the first frame
    // drawn after frames that were not (a replay, a screenshot run's first frames) catches up.
    if (renderer && !Object().GetScene()->IsDrawn()) {
        meshBehind_ = true;
    } else if (renderer && (!parity || meshBehind_)) {
        meshBehind_ = false;
        ChainPositions(positions_);
        // This is the renderer's own flag, not the rope's: the mesh is generated until it is set
        // and only updated afterwards.
        if (renderer->isInitialized) renderer->UpdateMesh(positions_, 360.0f, radius, subdivisions, 0);
        else renderer->GenerateMesh(positions_, 360.0f, radius, subdivisions, 0);
    }
    // Brings the tube back after OnDisable hid it, once the rope is active again.
    if (renderer) renderer->Object().SetActive(true);
}

void Rope::OnDisable() {
    if (RopeRenderer* renderer = ropeRenderer1.Get()) renderer->Object().SetActive(false);
}

}  // namespace dangle
