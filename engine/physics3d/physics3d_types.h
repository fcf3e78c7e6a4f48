#pragma once
// Makes the 3D physics components nameable in content files.
namespace dangle {
void RegisterPhysics3DTypes();
}
