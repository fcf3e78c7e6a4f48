#pragma once
// What `root.FindAllInTree<T>(includeInactive)` finds, kept between calls: the tree is searched
// again only for another root or after the scene's structure changed (Scene::StructureVersion:
// objects made, copied, moved, switched on or off, destroyed; components added or destroyed). A
// root in no scene is searched every time.
//
//   TreeSearchCache<CharacterColorView> characters;
//   for (CharacterColorView* c : characters.Get(level.Object())) ...   // once a frame, cheaply
#include <cstdint>
#include <vector>

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"

namespace dangle {

template <class T>
class TreeSearchCache {
public:
    explicit TreeSearchCache(bool includeInactive = false) : includeInactive_(includeInactive) {}

    const std::vector<T*>& Get(const SceneObject& root) {
        const Scene* scene = root.GetScene();
        const uint64_t version = scene ? scene->StructureVersion() : 0;
        if (!scene || root.Id() != rootId_ || version != version_) {
            found_ = root.FindAllInTree<T>(includeInactive_);
            rootId_ = root.Id();
            version_ = version;
        }
        return found_;
    }

private:
    bool includeInactive_;
    std::vector<T*> found_;
    uint64_t rootId_ = 0;
    uint64_t version_ = 0;
};

}  // namespace dangle
