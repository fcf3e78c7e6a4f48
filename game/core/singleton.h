#pragma once
// Base of scene components of which one instance is expected. `Instance()` finds the one of the
// current scene once and caches what it found; it creates nothing. `In(scene)` is the instance of
// a given scene, for parts that live in a scene of their own (two levels in one process): it finds
// it once and keeps the answer among the scene's services until it is destroyed. Every instance
// notes itself when made, so that finding the one of a scene needs no search of the scene unless
// it holds several.
#include <mutex>
#include <vector>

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

    Singleton() {
        std::lock_guard<std::mutex> guard(_lock);
        Made().push_back(this);
    }
    ~Singleton() override {
        std::lock_guard<std::mutex> guard(_lock);
        auto& made = Made();
        for (size_t i = 0; i < made.size(); ++i)
            if (made[i] == this) {
                made[i] = made.back();
                made.pop_back();
                break;
            }
    }

    // The one instance of T in the scene, or nullptr when there is none.
    static T* Instance() {
        std::lock_guard<std::mutex> guard(_lock);
        if (!_instance) {
            Scene* scene = Scene::Current();
            size_t count = 0;
            _instance = scene ? Handle<T>(FindIn(*scene, count)) : Handle<T>();
            if (count > 1) Log::Error(MANY_INSTANCES_ERROR);
        }
        return _instance.Get();
    }
    // The instance of T in `scene`, or nullptr when it has none (or no scene is given).
    static T* In(const Scene* scene) {
        if (!scene) return nullptr;
        if (T* own = SceneInstance<T>(scene)) return own;
        size_t count = 0;
        T* found = nullptr;
        {
            std::lock_guard<std::mutex> guard(_lock);
            found = FindIn(*scene, count);
        }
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
    // Every instance of T in existence (templates and copies, in any scene or none).
    static std::vector<Singleton*>& Made() {
        static std::vector<Singleton*> made;
        return made;
    }
    // What scene.Find<T>() finds (the first in hierarchy order on an active object), and how many
    // scene.FindAll<T>() would find when that is more than one. Picked from the instances that
    // exist: with at most one of them on an active object of the scene, nothing is searched.
    static T* FindIn(const Scene& scene, size_t& count) {
        T* only = nullptr;
        count = 0;
        for (Singleton* s : Made()) {
            T* t = static_cast<T*>(s);
            if (!t->IsDestroyed() && t->GetScene() == &scene && t->Object().ActiveInTree()) {
                only = t;
                ++count;
            }
        }
        if (count <= 1) return only;
        count = scene.FindAll<T>().size();
        return scene.Find<T>();
    }
    static inline Handle<T> _instance;
    static inline std::mutex _lock;
    static inline bool applicationIsQuitting = false;

};

}  // namespace dangle
