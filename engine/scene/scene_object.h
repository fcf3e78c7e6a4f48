#pragma once
// A node of the scene: a name, a transform, components and child objects.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/transform.h"

namespace dangle {

class Scene;

class SceneObject : public Identified {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    // The object's own switch, and whether it and all its ancestors are on.
    bool Active() const { return active_; }
    bool ActiveInTree() const;
    void SetActive(bool active);

    Scene* GetScene() const { return scene_; }
    bool IsDestroyed() const { return destroyed_; }
    bool IsDestroyQueued() const { return destroyQueued_; }

    // Hierarchy.
    SceneObject* Parent() const { return parent_; }
    size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(size_t i) const { return children_[i].get(); }
    const std::vector<std::unique_ptr<SceneObject>>& Children() const { return children_; }
    int SiblingIndex() const;
    // Moves this object under `parent` (nullptr: a root of its scene). With keepWorld the world
    // placement stays the same; otherwise the local values stay.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    bool IsDescendantOf(const SceneObject* ancestor) const;
    // Takes ownership of an object that belongs to no scene and makes it the last child. In a
    // scene it gets its lifecycle callbacks as a copy would.
    SceneObject* AddChild(std::unique_ptr<SceneObject> child);
    // A direct child by name, or a descendant by a path of names separated by '/'.
    SceneObject* FindChild(std::string_view path) const;
    // Names of the ancestors and this object joined by '/'.
    std::string Path() const;

    // Watchers of placement (the 2D physics, which keeps its own copy of where its objects stand)
    // watch the objects of their components: a change of a transform is counted by the scene
    // (Scene::Changes) only on an object that is watched or has a watched object below it. Each
    // WatchTransforms(+1) is undone by one WatchTransforms(-1); moving the object to another
    // parent carries its watches along.
    void WatchTransforms(int delta);
    bool TransformsWatched() const { return watchedBelow_ > 0; }
    // The scene's StructureVersion when a search from this object last could come to find
    // something else: an object made, copied, moved in or out, switched on or off or destroyed in
    // this object's subtree, or a component added or destroyed there. Whether this object itself
    // is active in the tree (its parents) is not part of it: ask ActiveInTree.
    uint64_t SubtreeStructureVersion() const { return subtreeStructure_; }

    // Components.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    template <class T, class... Args>
    T* Add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AddComponent(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* Get() const {
        for (const auto& c : components_)
            if (!c->IsDestroyed())
                if (auto* t = ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetAll() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (!c->IsDestroyed())
                if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its descendants depth-first in child order. Inactive objects (and
    // their subtrees) are skipped unless includeInactive. Disabled components are still found.
    template <class T>
    T* FindInTree(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInTree()) return nullptr;
        return FindInTreeImpl<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> FindAllInTree(bool includeInactive = false) const {
        std::vector<T*> out;
        if (includeInactive || ActiveInTree()) FindAllInTreeImpl<T>(includeInactive, out);
        return out;
    }
    // This object, then its parent and so on up to the root.
    template <class T>
    T* FindInAncestors() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* t = o->Get<T>()) return t;
        return nullptr;
    }

private:
    friend class Scene;
    friend class Component;

    template <class T>
    T* FindInTreeImpl(bool includeInactive) const {
        if (T* t = Get<T>()) return t;
        for (const auto& ch : children_) {
            if (ch->destroyed_ || (!includeInactive && !ch->active_)) continue;
            if (T* t = ch->FindInTreeImpl<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    void FindAllInTreeImpl(bool includeInactive, std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (!c->IsDestroyed())
                if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
        for (const auto& ch : children_) {
            if (ch->destroyed_ || (!includeInactive && !ch->active_)) continue;
            ch->FindAllInTreeImpl<T>(includeInactive, out);
        }
    }
    void SetSceneRecursive(Scene* scene);

    std::string name_;
    int64_t watchedBelow_ = 0;  // watches on this object and below it
    uint64_t subtreeStructure_ = 0;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_ = true;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    bool activated_ = false;  // the scene has run this object's activation and no deactivation since
    uint64_t deactivations_ = 0;  // Scene::DeactivationEpoch
    Transform transform_{*this};
    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace dangle
