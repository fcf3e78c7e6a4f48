#pragma once
namespace dangle {
// Registers the level's components for content files, with those of the modules it builds on
// (ropes, merge area, core). Idempotent.
void RegisterLevelTypes();
}  // namespace dangle
