#pragma once
namespace dangle {
// Registers the merge area's components and assets (and the animator and 2D physics types its
// templates use) for content files. Idempotent.
void RegisterMergeTypes();
}  // namespace dangle
