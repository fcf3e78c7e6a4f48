#pragma once
#include "engine/scene/scene_object.h"
#include "engine/services/log.h"

namespace dangle {

// A scene object as the context of a log line.
inline LogContext ContextOf(const SceneObject& object) { return LogContext{object.Name(), object.Id()}; }

}  // namespace dangle
