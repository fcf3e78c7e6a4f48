#include "engine/render/trail_renderer.h"

#include <algorithm>

#include "engine/scene/scene.h"

namespace dangle {

void TrailRenderer::Clear() { points_.clear(); }

float TrailRenderer::LifeAt(const Point& p, double now) const {
    if (!(time > 0.0f)) return 1.0f;
    return std::clamp(static_cast<float>((now - p.time) / time), 0.0f, 1.0f);
}

float TrailRenderer::WidthAt(const Point& p, double now) const {
    const float t = LifeAt(p, now);
    return startWidth + (endWidth - startWidth) * t;
}

Color TrailRenderer::ColorAt(const Point& p, double now) const {
    const float t = LifeAt(p, now);
    return Color(startColor.r + (endColor.r - startColor.r) * t, startColor.g + (endColor.g - startColor.g) * t,
                 startColor.b + (endColor.b - startColor.b) * t, startColor.a + (endColor.a - startColor.a) * t);
}

void TrailRenderer::Advance(double now) {
    std::erase_if(points_, [&](const Point& p) { return now - p.time >= static_cast<double>(time) - 1e-9; });
    if (emitting) {
        const glm::vec3 here = GetTransform().Position();
        const float minDist = std::max(minVertexDistance, 0.0f);
        // Measured from the last point laid, even when it has aged out: an object at rest lays
        // nothing more, and its ribbon ends.
        if (!hadPoints_ || (glm::distance(lastLaid_, here) >= minDist && here != lastLaid_)) {
            points_.push_back({here, now});
            lastLaid_ = here;
        }
    }
    if (!points_.empty()) hadPoints_ = true;
    if (autoDestruct && hadPoints_ && points_.empty())
        if (Scene* scene = GetScene()) scene->Destroy(&Object());
}

void TrailRenderer::OnEnable() {
    // A trail starts where its object is, not where it was when it last drew.
    points_.clear();
    hadPoints_ = false;
}

void TrailRenderer::OnLateFrame() {
    const Scene* scene = GetScene();
    if (scene) Advance(scene->Clock().time);
}

}  // namespace dangle
