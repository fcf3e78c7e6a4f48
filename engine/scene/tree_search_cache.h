#pragma once
// What `root.FindAllInTree<T>(includeInactive)` finds, kept between calls: the tree is searched
// again only for another root, after a change in the root's subtree
// (SceneObject::SubtreeStructureVersion: an object made, copied, moved in or out, switched on or
// off, destroyed there; a component added or destroyed there), or when the root itself became
// active or inactive in the tree (a search that skips inactive objects). Changes elsewhere in the
// scene (a particle burst, the swipe trail) leave it as it is. A root in no scene is searched
// every time.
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
        const uint64_t version = root.SubtreeStructureVersion();
        const bool active = includeInactive_ || root.ActiveInTree();
        if (!scene || root.Id() != rootId_ || version != version_ || active != active_) {
            found_ = root.FindAllInTree<T>(includeInactive_);
            rootId_ = root.Id();
            version_ = version;
            active_ = active;
            ++searches_;
        }
        return found_;
    }

    // How many times the tree was searched (for tests and benchmarks).
    uint64_t Searches() const { return searches_; }

private:
    bool includeInactive_;
    std::vector<T*> found_;
    uint64_t rootId_ = 0;
    uint64_t version_ = 0;
    bool active_ = false;
    uint64_t searches_ = 0;
};

}  // namespace dangle
