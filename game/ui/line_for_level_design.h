#pragma once
// A marker that level designers place in templates: no fields, no behaviour.
#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

namespace dangle {

class LineForLevelDesign : public Component {
    DANGLE_COMPONENT(LineForLevelDesign)
};

}  // namespace dangle
