/*
 * Looks up the scene's main camera once and stores a handle to it.
 */
#include "game/ui/disable_outside_frame_objects.h"

#include "engine/scene/scene.h"

namespace dangle {

void DisableOutsideFrameObjects::OnFirstFrame() {
    if (Scene* scene = GetScene()) mainCam = Handle<Camera>(Camera::Main(*scene));
}

}  // namespace dangle
