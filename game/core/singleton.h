#pragma once
// Base of scene components of which one instance is expected. `Instance()` searches the current
// scene once and caches what it found; it creates nothing.
#include <mutex>

#include "engine/scene/scene.h"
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
    // Replaces the cached instance without any check.
    static void SetInstance(T* instance) {
        std::lock_guard<std::mutex> guard(_lock);
        _instance = Handle<T>(instance);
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
