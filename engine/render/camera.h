#pragma once
// A camera: the view of the scene from its object's placement, projected onto the screen.
//
// Camera space is the object's own frame without its scale: x right, y up, z forward (the
// transform's forward axis). Perspective cameras see a frustum of vertical angle `fieldOfView`
// between the near and the far plane; orthographic ones a box `orthographicSize` high on either side
// of the axis. Both keep the screen's aspect (Service<Screen>).
//
// Screen points are in pixels with the origin at the top-left corner and y growing downwards, as
// the pointer reports them; a screen point's depth is its distance along the forward axis from the
// camera's position.
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/scene/component.h"

namespace dangle {

class Scene;

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // of unit length
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
    DANGLE_COMPONENT(Camera)
public:
    static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";

    static void Reflect(FieldBuilder<Camera>& b) {
        b.Field("orthographic", &Camera::orthographic)
            .Field("fieldOfView", &Camera::fieldOfView)
            .Field("orthographicSize", &Camera::orthographicSize)
            .Field("nearClipPlane", &Camera::nearClipPlane)
            .Field("farClipPlane", &Camera::farClipPlane);
    }

    bool orthographic = false;
    float fieldOfView = 60.0f;      // vertical, in degrees, in (0, 180)
    float orthographicSize = 5.0f;  // half the view's height in world units, above 0
    float nearClipPlane = 0.3f;     // above 0
    float farClipPlane = 1000.0f;   // beyond the near plane

    // The enabled camera on the first active object tagged "MainCamera" (depth-first in hierarchy
    // order) of `scene`, or of Scene::Current(); nullptr when there is none.
    static Camera* Main();
    static Camera* Main(const Scene& scene);

    // What is wrong with the fields, or empty. A camera whose fields are out of range uses the
    // nearest values in range, and says so once on the error log when it is created.
    std::string Problem() const;

    glm::vec2 PixelSize() const;
    float Aspect() const;  // width / height
    glm::vec3 Position() const;
    glm::vec3 Forward() const;

    // World space -> camera space (x right, y up, z forward).
    glm::mat4 ViewMatrix() const;
    // Camera space -> clip space of OpenGL (x, y, z in [-1, 1] inside the view; near plane at -1).
    glm::mat4 ProjectionMatrix() const;

    // The ray from the near plane through the screen point `pixel`, away from the camera.
    Ray ScreenPointToRay(glm::vec2 pixel) const;
    // (pixel x, pixel y, depth). A point on the camera's own plane (depth 0) of a perspective
    // camera has no screen position: x and y are then not finite.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // The world point at (pixel x, pixel y) and `screen.z` ahead of the camera: the inverse of
    // WorldToScreenPoint.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    // Where the ray through `pixel` meets the plane of world z = `z`; none when the ray runs
    // parallel to the plane or the plane lies behind the camera there.
    std::optional<glm::vec3> ScreenToWorldOnPlaneZ(glm::vec2 pixel, float z) const;

protected:
    void OnCreate() override;

private:
    struct Lens {
        float tanHalfFov;  // perspective
        float halfHeight;  // orthographic
        float nearPlane, farPlane;
    };
    Lens GetLens() const;
    // The screen point as x, y in [-1, 1], y up.
    glm::vec2 ToNormalized(glm::vec2 pixel) const;
};

void RegisterCameraTypes();

}  // namespace dangle
