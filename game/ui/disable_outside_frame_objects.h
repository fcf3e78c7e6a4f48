#pragma once
// Keeps the scene's main camera in `mainCam` from its first frame on; it changes nothing in the
// scene.
#include "engine/reflect/type_info.h"
#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace dangle {

class DisableOutsideFrameObjects : public Component {
    DANGLE_COMPONENT(DisableOutsideFrameObjects)
public:
    Handle<Camera> mainCam;

protected:
    void OnFirstFrame() override;
};

}  // namespace dangle
