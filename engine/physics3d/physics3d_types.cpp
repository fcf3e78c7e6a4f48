/*
 * Registers the concrete 3D physics components with the type registry. Collider3D itself is not
 * registered: it has pure virtual methods, so no object of it can exist.
 */
#include "engine/physics3d/physics3d_types.h"

#include "engine/physics3d/body_3d.h"
#include "engine/physics3d/collider_3d.h"
#include "engine/physics3d/constant_force_3d.h"
#include "engine/physics3d/hinge_3d.h"

namespace dangle {

void RegisterPhysics3DTypes() {
    TypeRegistry::Register<Body3D>();
    TypeRegistry::Register<Hinge3D>();
    TypeRegistry::Register<ConstantForce3D>();
    TypeRegistry::Register<BoxCollider3D>();
    TypeRegistry::Register<SphereCollider3D>();
    TypeRegistry::Register<CylinderCollider3D>();
}

}  // namespace dangle
