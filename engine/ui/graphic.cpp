/*
 * Finds a graphic's rectangle by looking on its own object only.
 */
#include "engine/ui/graphic.h"

#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace dangle {

RectTransform* Graphic::GetRectTransform() const { return Object().Get<RectTransform>(); }

}  // namespace dangle
