#pragma once
// Colliders of the 3D physics world: box, sphere and cylinder shapes, sized in the local space of
// their object (its scale included).
//
// A collider belongs to the nearest enabled Body3D on its object or above it and moves with that
// body; a collider with no body is static and follows its object when code moves it.
#include "engine/reflect/type_info.h"
#include "engine/scene/bounds.h"
#include "engine/scene/component.h"

namespace dangle {

class Collider3D : public Component {
    DANGLE_COMPONENT(Collider3D)
public:
    enum class Shape { Box, Sphere, Cylinder };

    static void Reflect(FieldBuilder<Collider3D>& b) { b.Field("center", &Collider3D::center); }

    virtual Shape GetShape() const = 0;
    // The axis-aligned box around the collider in world space, from its object's current transform.
    virtual Bounds WorldBounds() const = 0;

    glm::vec3 center{0.0f};  // local offset of the shape from the object's origin

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// A box of `size` (1 x 1 x 1 by default, the unit box).
class BoxCollider3D : public Collider3D {
    DANGLE_COMPONENT(BoxCollider3D)
public:
    static void Reflect(FieldBuilder<BoxCollider3D>& b) {
        b.Base<Collider3D>().Field("size", &BoxCollider3D::size);
    }
    Shape GetShape() const override { return Shape::Box; }
    Bounds WorldBounds() const override;

    glm::vec3 size{1.0f};
};

// A sphere of `radius` (0.5 by default, the unit sphere), scaled by the largest axis of its
// object's scale.
class SphereCollider3D : public Collider3D {
    DANGLE_COMPONENT(SphereCollider3D)
public:
    static void Reflect(FieldBuilder<SphereCollider3D>& b) {
        b.Base<Collider3D>().Field("radius", &SphereCollider3D::radius);
    }
    Shape GetShape() const override { return Shape::Sphere; }
    Bounds WorldBounds() const override;

    float radius = 0.5f;
};

// A cylinder along the local y axis, `height` long (2 by default, the unit cylinder) and `radius`
// thick (0.5).
class CylinderCollider3D : public Collider3D {
    DANGLE_COMPONENT(CylinderCollider3D)
public:
    static void Reflect(FieldBuilder<CylinderCollider3D>& b) {
        b.Base<Collider3D>().Field("radius", &CylinderCollider3D::radius).Field("height", &CylinderCollider3D::height);
    }
    Shape GetShape() const override { return Shape::Cylinder; }
    Bounds WorldBounds() const override;

    float radius = 0.5f;
    float height = 2.0f;
};

}  // namespace dangle
