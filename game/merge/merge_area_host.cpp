/*
 * Keeps one process-wide record of the current level: the host pointer beside a handle to its
 * component, so a lookup after the component's destruction yields null, not a dangling host.
 */
#include "game/merge/merge_area_host.h"

#include "engine/scene/scene_object.h"

namespace dangle {
namespace {

struct Current {
    MergeAreaHost* host = nullptr;
    Handle<Component> component;
};

Current& TheCurrent() {
    static Current current;
    return current;
}

}  // namespace

MergeAreaHost::~MergeAreaHost() {
    // A newer level may already have replaced this one, and its record must survive.
    if (TheCurrent().host == this) TheCurrent() = Current{};
}

MergeAreaHost* MergeAreaHost::Instance() {
    Current& c = TheCurrent();
    if (!c.host || !c.component) return nullptr;
    return c.host;
}

void MergeAreaHost::SetInstance(MergeAreaHost* host) {
    Current& c = TheCurrent();
    c.host = host;
    c.component = host ? Handle<Component>(&host->HostComponent()) : Handle<Component>();
}

SceneObject& MergeAreaHost::LevelObject() { return HostComponent().Object(); }

}  // namespace dangle
