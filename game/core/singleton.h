#pragma once
// Base of scene components of which one instance is expected. `Instance()` searches the current
// scene once and caches what it found; it creates nothing. `In(scene)` is the instance of a given
// scene, for parts that live in a scene of their own (two levels in one process): it searches
// that scene once and keeps the answer among the scene's services until it is destroyed.
#include <mutex>

#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/log.h"

namespace dangle {

template <class T>
class Singleton : public Component {
public:
    static constexpr const char* MANY_INSTANCES_ERROR =
        "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the "
        "scene might fix it.";

    // The one instance of T in the scene, or nullptr when there is none.
    static T* Instance() {
        std::lock_guard<std::mutex> guard(_lock);
        if (!_instance) {
            Scene* scene = Scene::Current();
            _instance = scene ? Handle<T>(scene->Find<T>()) : Handle<T>();
            if (scene && scene->FindAll<T>().size() > 1) Log::Error(MANY_INSTANCES_ERROR);
        }
        return _instance.Get();
    }
    // The instance of T in `scene`, or nullptr when it has none (or no scene is given).
    static T* In(const Scene* scene) {
        if (!scene) return nullptr;
        if (T* own = SceneInstance<T>(scene)) return own;
        T* found = scene->Find<T>();
        if (found) const_cast<Scene*>(scene)->System<SceneServices>().Provide<T>(found, found);
        return found;
    }
    // Replaces the cached instance without any check; it also becomes the instance of its scene.
    static void SetInstance(T* instance) {
        std::lock_guard<std::mutex> guard(_lock);
        _instance = Handle<T>(instance);
        if (instance)
            if (Scene* scene = instance->GetScene()) scene->System<SceneServices>().Provide<T>(instance, instance);
    }
    static bool IsDestroy() { return applicationIsQuitting; }

protected:
    void OnDestroy() override { applicationIsQuitting = true; }

private:
    static inline Handle<T> _instance;
    static inline std::mutex _lock;
    static inline bool applicationIsQuitting = false;

};

}  // namespace dangle
