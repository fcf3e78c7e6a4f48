#pragma once
// What the parts of one scene reach instead of a process-wide instance, so that two scenes (a
// game and a solver's replay, two sessions in one test) live side by side without reaching into
// each other:
//   - the platform services that whoever builds the scene gives it (its store, analytics hub,
//     random generator, screen); a scene that was given none is served by the process-wide
//     instance (`Service<T>`), as before;
//   - the one component of a kind that the scene's parts call (its level manager, its interface,
//     its input switch); there the scene's own is the only answer: a scene without one gets
//     nullptr, never another scene's.
//
//   scene.System<SceneServices>().Provide<KeyValueStore>(&store);
//   ServiceOf<KeyValueStore>(*this).SetInt("lvl", 3);          // in a component of that scene
//   scene.System<SceneServices>().Provide<LevelManager>(this, this);   // empty once it is destroyed
//   LevelManager* manager = SceneInstance<LevelManager>(GetScene());
//
// An entry is keyed by the exact type it was provided as (provide a derived object as the base
// its users ask for). An entry given with its host component reads as empty once that component
// is destroyed; any other entry must outlive its use (or be withdrawn). `Withdraw` removes an entry only if it still is
// the given instance, so a part that goes away never takes a newer part's place away.
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_system.h"
#include "engine/services/service_locator.h"

namespace dangle {

class SceneServices : public SceneSystem {
public:
    explicit SceneServices(Scene&) {}
    SceneServices() = default;

    // Makes `instance` this scene's T (nullptr removes the entry). With a `host` (the component
    // that is or holds the instance) the entry reads as empty once the host is destroyed.
    template <class T>
    void Provide(T* instance, const Component* host = nullptr) {
        if (!instance) {
            entries_.erase(Key<T>());
            return;
        }
        entries_[Key<T>()] = Entry{instance, Handle<Component>(host), host != nullptr};
    }
    // Removes the entry for T if it is `instance`.
    template <class T>
    void Withdraw(const T* instance) {
        auto it = entries_.find(Key<T>());
        if (it != entries_.end() && it->second.instance == static_cast<const void*>(instance)) entries_.erase(it);
    }
    // This scene's T, or nullptr.
    template <class T>
    T* Find() const {
        auto it = entries_.find(Key<T>());
        if (it == entries_.end()) return nullptr;
        if (it->second.hosted && !it->second.host) return nullptr;
        return static_cast<T*>(it->second.instance);
    }

private:
    struct Entry {
        void* instance = nullptr;
        Handle<Component> host;
        bool hosted = false;
    };
    template <class T>
    static std::type_index Key() {
        return std::type_index(typeid(T));
    }
    std::unordered_map<std::type_index, Entry> entries_;
};

// `scene`'s own T (nullptr for no scene, or a scene that has none).
template <class T>
T* SceneInstance(const Scene* scene) {
    const SceneServices* services = scene ? scene->GetSystem<SceneServices>() : nullptr;
    return services ? services->Find<T>() : nullptr;
}

// The T that serves `scene`: its own, else the process-wide one (`Service<T>::Get()`, which
// throws for a service type without a default when nothing is provided).
template <class T>
T& ServiceIn(const Scene* scene) {
    if (T* own = SceneInstance<T>(scene)) return *own;
    return Service<T>::Get();
}

// The T that serves the scene `part` lives in (the process-wide one for a part in no scene).
template <class T>
T& ServiceOf(const Component& part) {
    return ServiceIn<T>(part.GetScene());
}

}  // namespace dangle
