#pragma once
// Marks a rope segment; on its first frame it finds the hinge joint on its own object and keeps it.
// The level finds the segment bodies of its ropes through this component.
#include "engine/physics2d/hinge2d.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace dangle {

class RopeSegmentView : public Component {
    DANGLE_COMPONENT(RopeSegmentView)
public:
    Handle<Hinge2D> joint;

    // The design-view line of the segment: from the connected body's connected-anchor point to the
    // segment's position. False while the joint or its connected body is missing.
    bool DebugLine(glm::vec3& from, glm::vec3& to) const;

protected:
    void OnFirstFrame() override { joint = Object().Get<Hinge2D>(); }
};

}  // namespace dangle
