#pragma once
// Markers that level templates put on a body's object for the connectivity graph; no data, no
// behaviour.
//   FixedPointView   the body is a fixed anchor: whatever reaches it over ropes and chains hangs.
//   DynamicJointView the body is a free joint body (neither character nor anchor) that ropes may
//                    meet at; it is a node of the graph even if no rope ends at it.
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

namespace dangle {

class FixedPointView : public Component {
    DANGLE_COMPONENT(FixedPointView)
};

class DynamicJointView : public Component {
    DANGLE_COMPONENT(DynamicJointView)
};

}  // namespace dangle
