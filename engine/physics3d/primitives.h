#pragma once
// Unit primitives: a sphere of diameter 1, a box of 1 x 1 x 1 and a cylinder of diameter 1 and
// height 2 along its y axis, each centred on its object's origin with its default collider.
//
// The physics layer gives a primitive its shape only; whatever draws it is added by the dressing
// that the renderer installs (SetPrimitiveDressing), so that a primitive made in a headless run is
// the same object minus its looks.
#include <functional>

#include "engine/scene/scene.h"

namespace dangle {

enum class PrimitiveType { Sphere, Box, Cylinder };

// The object's default name for a primitive ("Sphere", "Cube", "Cylinder").
const char* PrimitiveName(PrimitiveType type);

// A new, active object at the origin of `parent` (or of the world) with the primitive's collider
// (SphereCollider3D, BoxCollider3D or CylinderCollider3D), then dressed.
SceneObject* CreatePrimitive(Scene& scene, PrimitiveType type, SceneObject* parent = nullptr);

using PrimitiveDressing = std::function<void(SceneObject& object, PrimitiveType type)>;
// Installs the step that gives every new primitive what draws it (an empty function: none).
void SetPrimitiveDressing(PrimitiveDressing dressing);

}  // namespace dangle
