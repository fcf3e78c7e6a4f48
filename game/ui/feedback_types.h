#pragma once
namespace dangle {
// Registers the sound manager and the haptics controller for content files (idempotent).
void RegisterFeedbackTypes();
}  // namespace dangle
