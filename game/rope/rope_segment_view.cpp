/*
 * Works out a segment's design-view line by carrying the hinge's connected anchor from the
 * connected body's local space into world space.
 */
#include "game/rope/rope_segment_view.h"

#include "engine/scene/scene_object.h"

namespace dangle {

bool RopeSegmentView::DebugLine(glm::vec3& from, glm::vec3& to) const {
    const Hinge2D* j = joint.Get();
    const Body2D* connected = j ? j->ConnectedBody().Get() : nullptr;
    if (!connected) return false;
    from = connected->Object().GetTransform().TransformPoint(glm::vec3(j->ConnectedAnchor(), 0.0f));
    to = Object().GetTransform().Position();
    return true;
}

}  // namespace dangle
