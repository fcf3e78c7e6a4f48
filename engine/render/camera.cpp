/*
 * Turns a camera's placement and lens fields into view and projection matrices, and converts
 * points between screen pixels and world space. The fields may hold any number, so GetLens derives
 * usable values on each call and the projection and the conversions read those instead. A pixel
 * goes through ToNormalized to [-1, 1], is scaled by the lens into camera space, then rotated and
 * moved into the world; WorldToScreenPoint runs the same steps backwards. The class caches
 * nothing, so a changed field, transform or screen size shows in the next call.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/screen.h"
#include "engine/scene/log_context.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/log.h"

namespace dangle {

namespace {

// Kept off 0 and 180 degrees: a tangent of 0 would divide by zero in WorldToScreenPoint, and
// towards 180 it grows without bound (about 114.6 at 179).
constexpr float MIN_FOV = 0.01f, MAX_FOV = 179.0f;
constexpr float MIN_SIZE = 1e-4f;
constexpr float MIN_NEAR = 1e-4f;

std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

}  // namespace

Camera* Camera::Main() {
    const Scene* scene = Scene::Current();
    return scene ? Main(*scene) : nullptr;
}

Camera* Camera::Main(const Scene& scene) {
    // A tagged object without an enabled camera does not end the search; the next tagged one is
    // tried.
    for (SceneObject* o : scene.FindObjectsWithTag(MAIN_CAMERA_TAG))
        for (Camera* c : o->GetAll<Camera>())
            if (c->Enabled()) return c;
    return nullptr;
}

std::string Camera::Problem() const {
    std::string out;
    auto add = [&out](const std::string& s) { out += (out.empty() ? "" : "; ") + s; };
    // The tests are negated "in range" conditions so that NaN, for which every comparison is
    // false, is reported too. Only the size field of the projection in use is checked.
    if (!orthographic && !(fieldOfView > 0.0f && fieldOfView < 180.0f))
        add("fieldOfView " + Number(fieldOfView) + " is outside (0, 180)");
    if (orthographic && !(orthographicSize > 0.0f && std::isfinite(orthographicSize)))
        add("orthographicSize " + Number(orthographicSize) + " is not above 0");
    if (!(nearClipPlane > 0.0f && std::isfinite(nearClipPlane)))
        add("nearClipPlane " + Number(nearClipPlane) + " is not above 0");
    if (!(farClipPlane > nearClipPlane && std::isfinite(farClipPlane)))
        add("farClipPlane " + Number(farClipPlane) + " is not beyond nearClipPlane " + Number(nearClipPlane));
    return out;
}

// Only logs: the fields keep their values, and GetLens substitutes usable ones whenever they are
// read.
void Camera::OnCreate() {
    const std::string problem = Problem();
    if (!problem.empty()) Log::Error("Camera: " + problem + "; the nearest values in range are used", ContextOf(Object()));
}

Camera::Lens Camera::GetLens() const {
    Lens lens{};
    // std::clamp would let NaN through, so NaN is replaced by the field's default first. An angle
    // of 200 becomes 179.
    const float fov = std::isnan(fieldOfView) ? 60.0f : std::clamp(fieldOfView, MIN_FOV, MAX_FOV);
    lens.tanHalfFov = std::tan(glm::radians(fov) * 0.5f);
    lens.halfHeight = std::isnan(orthographicSize) ? 5.0f : std::clamp(orthographicSize, MIN_SIZE, 1e30f);
    lens.nearPlane = std::isnan(nearClipPlane) ? 0.3f : std::clamp(nearClipPlane, MIN_NEAR, 1e30f);
    // Compared with the corrected near plane, not the raw field. With near 0.3 and far 0.1 the far
    // plane becomes 1000.3; NaN and infinity take the same way out.
    lens.farPlane = farClipPlane > lens.nearPlane && std::isfinite(farClipPlane) ? farClipPlane : lens.nearPlane + 1000.0f;
    return lens;
}

glm::vec2 Camera::PixelSize() const { return ServiceOf<Screen>(*this).Size(); }

float Camera::Aspect() const {
    const glm::vec2 size = PixelSize();
    return size.x / size.y;
}

glm::vec3 Camera::Position() const { return GetTransform().Position(); }

glm::vec3 Camera::Forward() const { return GetTransform().Forward(); }

glm::mat4 Camera::ViewMatrix() const {
    // The conjugate of a unit quaternion is its inverse. glm::translate multiplies on the right,
    // so a point is first moved by -Position() and then turned; the object's scale stays out.
    const glm::mat4 rotation = glm::mat4_cast(glm::conjugate(GetTransform().Rotation()));
    return glm::translate(rotation, -Position());
}

glm::mat4 Camera::ProjectionMatrix() const {
    const Lens lens = GetLens();
    const float aspect = Aspect();
    if (orthographic) {
        const float h = lens.halfHeight, w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, lens.nearPlane, lens.farPlane);
    }
    // The full angle is recovered from the lens tangent, not from fieldOfView, so the matrix
    // agrees with the pixel conversions when the field was clamped.
    return glm::perspectiveLH_NO(2.0f * std::atan(lens.tanHalfFov), aspect, lens.nearPlane, lens.farPlane);
}

glm::vec2 Camera::ToNormalized(glm::vec2 pixel) const {
    const glm::vec2 size = PixelSize();
    // On a screen 1920 wide, x = 0 gives -1 and x = 960 gives 0. The y term is flipped because
    // pixels grow downwards: the top row gives 1.
    return {2.0f * pixel.x / size.x - 1.0f, 1.0f - 2.0f * pixel.y / size.y};
}

Ray Camera::ScreenPointToRay(glm::vec2 pixel) const {
    const Lens lens = GetLens();
    const glm::vec2 n = ToNormalized(pixel);
    const float aspect = Aspect();
    const glm::quat rotation = GetTransform().Rotation();
    const glm::vec3 eye = Position();
    if (orthographic) {
        // Orthographic rays are parallel: the pixel shifts the origin across the near plane and
        // leaves the direction alone.
        const glm::vec3 local(n.x * lens.halfHeight * aspect, n.y * lens.halfHeight, lens.nearPlane);
        return {eye + rotation * local, rotation * glm::vec3(0, 0, 1)};
    }
    const glm::vec3 through(n.x * lens.tanHalfFov * aspect, n.y * lens.tanHalfFov, 1.0f);  // at depth 1
    // `through` has depth 1, so scaling it by the near distance puts the origin on the near plane.
    // After normalizing, a distance along the ray equals depth only at the screen's centre.
    return {eye + rotation * (through * lens.nearPlane), glm::normalize(rotation * through)};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const Lens lens = GetLens();
    const float aspect = Aspect();
    // Behind a perspective camera c.z is negative and the division mirrors x and y, so callers
    // need to look at the returned depth before using the pixel.
    const glm::vec3 c = glm::conjugate(GetTransform().Rotation()) * (world - Position());
    glm::vec2 n;
    if (orthographic) n = {c.x / (lens.halfHeight * aspect), c.y / lens.halfHeight};
    else n = {c.x / (c.z * lens.tanHalfFov * aspect), c.y / (c.z * lens.tanHalfFov)};
    const glm::vec2 size = PixelSize();
    return {(n.x + 1.0f) * 0.5f * size.x, (1.0f - n.y) * 0.5f * size.y, c.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const Lens lens = GetLens();
    const float aspect = Aspect();
    const glm::vec2 n = ToNormalized({screen.x, screen.y});
    glm::vec3 c;
    // Multiplies by the depth that WorldToScreenPoint divides by; at depth 0 every pixel of a
    // perspective camera gives the camera's own position.
    if (orthographic) c = {n.x * lens.halfHeight * aspect, n.y * lens.halfHeight, screen.z};
    else c = {n.x * lens.tanHalfFov * aspect * screen.z, n.y * lens.tanHalfFov * screen.z, screen.z};
    return Position() + GetTransform().Rotation() * c;
}

std::optional<glm::vec3> Camera::ScreenToWorldOnPlaneZ(glm::vec2 pixel, float z) const {
    const Ray ray = ScreenPointToRay(pixel);
    if (std::abs(ray.direction.z) < 1e-7f) return std::nullopt;
    glm::vec3 p = ray.GetPoint((z - ray.origin.z) / ray.direction.z);
    // Removes the rounding error of the multiplication, so the result lies exactly on the plane.
    p.z = z;
    // Measured from the camera, not from the ray's origin, so a plane between the camera and its
    // near plane still counts. Looking along +z from z = -10 with near 0.3, the plane z = -9.9 is
    // met at distance -0.2 and kept.
    if (glm::dot(p - Position(), Forward()) < 0.0f) return std::nullopt;
    return p;
}

void RegisterCameraTypes() { TypeRegistry::Register<Camera>(); }

}  // namespace dangle
