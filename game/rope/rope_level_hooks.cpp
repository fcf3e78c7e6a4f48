/*
 * Holds the current level as a raw pointer paired with a handle to its component. Instance returns
 * the pointer only while the handle still resolves, and a level's destructor clears the pair only
 * when it is that level's own.
 */
#include "game/rope/rope_level_hooks.h"

#include "engine/scene/scene_object.h"

namespace dangle {
namespace {

struct Current {
    RopeLevelHooks* level = nullptr;
    Handle<Component> component;
};

Current& TheCurrent() {
    static Current current;
    return current;
}

}  // namespace

RopeLevelHooks::~RopeLevelHooks() {
    if (TheCurrent().level == this) TheCurrent() = Current{};
}

RopeLevelHooks* RopeLevelHooks::Instance() {
    Current& c = TheCurrent();
    if (!c.level || !c.component) return nullptr;
    return c.level;
}

void RopeLevelHooks::SetInstance(RopeLevelHooks* level) {
    Current& c = TheCurrent();
    c.level = level;
    c.component = level ? Handle<Component>(&level->HostComponent()) : Handle<Component>();
}

SceneObject& RopeLevelHooks::LevelObject() { return HostComponent().Object(); }

}  // namespace dangle
