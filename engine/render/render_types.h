#pragma once
// Registers the render components for content files (idempotent): MeshFilter, MeshRenderer,
// Camera, DirectionalLight, ParticleSystem, TrailRenderer.
namespace dangle {

void RegisterRenderTypes();

}  // namespace dangle
