#pragma once
// A ribbon left behind by a moving object, facing the camera, thinning and fading with age.
//
// After every frame (late step) the object's world position becomes a new point when it lies at
// least `minVertexDistance` from the last point laid (the first one is laid at once); points older than `time` seconds of game time
// are dropped. A point of age a is drawn `startWidth` mixed towards `endWidth` by a / time wide,
// in `startColor` mixed towards `endColor`. While `emitting`, the ribbon's head follows the object
// itself. An object left still keeps its ribbon until the last point has aged out, so a trail
// whose object stops fades out where it stopped. With `autoDestruct` the object is destroyed once
// it has had points and has none left.
#include <vector>

#include <glm/glm.hpp>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value_types.h"
#include "engine/scene/component.h"

namespace dangle {

class TrailRenderer : public Component {
    DANGLE_COMPONENT(TrailRenderer)
public:
    struct Point {
        glm::vec3 position{0.0f};
        double time = 0.0;  // game time when it was laid
    };

    static void Reflect(FieldBuilder<TrailRenderer>& b) {
        b.Field("time", &TrailRenderer::time)
            .Field("startWidth", &TrailRenderer::startWidth)
            .Field("endWidth", &TrailRenderer::endWidth)
            .Field("startColor", &TrailRenderer::startColor)
            .Field("endColor", &TrailRenderer::endColor)
            .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
            .Field("emitting", &TrailRenderer::emitting)
            .Field("autoDestruct", &TrailRenderer::autoDestruct)
            .Field("additive", &TrailRenderer::additive);
    }

    float time = 0.5f;
    float startWidth = 0.2f;
    float endWidth = 0.0f;
    Color startColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float minVertexDistance = 0.05f;
    bool emitting = true;
    bool autoDestruct = false;
    bool additive = false;

    // Oldest first.
    const std::vector<Point>& Points() const { return points_; }
    void Clear();

    // Age share in [0, 1] of a point at game time `now`, and its width and colour.
    float LifeAt(const Point& p, double now) const;
    float WidthAt(const Point& p, double now) const;
    Color ColorAt(const Point& p, double now) const;

    // Lays a point at the object's position when due and drops the old ones (the late step).
    void Advance(double now);

protected:
    void OnEnable() override;
    void OnLateFrame() override;

private:
    std::vector<Point> points_;
    bool hadPoints_ = false;
    glm::vec3 lastLaid_{0.0f};
};

}  // namespace dangle
