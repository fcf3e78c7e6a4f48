#pragma once
namespace dangle {
// Registers the component and asset types of ropes and chains (and the physics and mesh types
// they are made of) with the content loader. Safe to call again.
void RegisterRopeTypes();
}  // namespace dangle
