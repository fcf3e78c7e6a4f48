/*
 * Keeps the tree of scene objects linked while objects are added, moved, searched and switched.
 * Ownership runs downwards, through the parent's children_ or the scene's roots_; parent_ and
 * scene_ are plain pointers back. SetActive and SetParent change the object first and end with the
 * scene's SyncActivation, a step left out when there is no scene.
 */
#include "engine/scene/scene_object.h"

#include <algorithm>

#include "engine/scene/scene.h"

namespace dangle {

SceneObject::SceneObject(std::string name) : name_(std::move(name)) {}

// Left to themselves, members die in reverse order of declaration, which would take components_
// before children_; the explicit clears turn that round.
SceneObject::~SceneObject() {
    // Children first, then components; no callbacks here (the scene ran them before).
    children_.clear();
    components_.clear();
}

void SceneObject::WatchTransforms(int delta) {
    // Each ancestor gets the count too, so TransformsWatched is one comparison: +1 on a grandchild
    // also shows on its parent and the root.
    for (SceneObject* o = this; o; o = o->parent_) o->watchedBelow_ += delta;
}

bool SceneObject::ActiveInTree() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_ || o->destroyed_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (active_ == active || destroyed_) return;
    active_ = active;
    if (scene_) {
        scene_->NoteStructureChange(this);
        scene_->SyncActivation(*this);
    }
}

int SceneObject::SiblingIndex() const {
    // A detached root has no list that holds it; it searches its own children, is not found and
    // gets -1.
    const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->Roots() : children_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

bool SceneObject::IsDescendantOf(const SceneObject* ancestor) const {
    for (const SceneObject* o = parent_; o; o = o->parent_)
        if (o == ancestor) return true;
    return false;
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    // For "a/b", finds "a" among this object's children, then "b" among that child's. Only the
    // first live match is followed: a second "a" is not tried. An empty path gives this object.
    const SceneObject* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (const auto& ch : cur->children_)
            if (!ch->destroyed_ && ch->name_ == part) {
                next = ch.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(cur);
}

std::string SceneObject::Path() const {
    std::string p = name_;
    for (const SceneObject* o = parent_; o; o = o->parent_) p = o->name_ + "/" + p;
    return p;
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->object_ = this;
    components_.push_back(std::move(component));
    if (scene_) scene_->OnComponentAdded(*raw);
    return raw;
}

SceneObject* SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
    // The child is taken by value, so one refused here is destroyed on return.
    if (!child || child->scene_ || child->parent_) return nullptr;
    if (scene_) return scene_->Adopt(std::move(child), this);
    SceneObject* raw = child.get();
    raw->parent_ = this;
    children_.push_back(std::move(child));
    return raw;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& ch : children_) ch->SetSceneRecursive(scene);
}

void SceneObject::SetLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    if (scene_) scene_->NoteLayerChange();
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_ || parent == this || destroyed_) return;
    if (parent && parent->IsDescendantOf(this)) return;  // would make a cycle
    Scene* scene = scene_ ? scene_ : (parent ? parent->scene_ : nullptr);
    if (scene_ && parent && parent->scene_ && parent->scene_ != scene_) return;  // no moves between scenes
    // Read while parent_ is still the old one, since world values are worked out through it.
    const glm::vec3 worldPos = transform_.Position();
    const glm::quat worldRot = transform_.Rotation();
    const glm::vec3 worldScale = transform_.LossyScale();

    // Take ownership out of the old container.
    std::unique_ptr<SceneObject> self;
    auto take = [&](std::vector<std::unique_ptr<SceneObject>>& list) {
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
        if (it != list.end()) {
            // Moved out before the erase, which would otherwise destroy the object whose method is
            // running.
            self = std::move(*it);
            list.erase(it);
        }
    };
    if (parent_) take(parent_->children_);
    else if (scene_) take(scene_->roots_);
    if (!self) return;  // a detached root is owned by its creator and cannot be re-parented here

    // The subtree's whole count moves with it: with 2 watches, old ancestors drop by 2 and new
    // ones rise by 2.
    for (SceneObject* p = parent_; p && watchedBelow_; p = p->parent_) p->watchedBelow_ -= watchedBelow_;
    for (SceneObject* p = parent; p && watchedBelow_; p = p->parent_) p->watchedBelow_ += watchedBelow_;
    SceneObject* oldParent = parent_;
    parent_ = parent;
    if (scene) scene->NoteHierarchyChange(this, oldParent);
    if (parent) parent->children_.push_back(std::move(self));
    else if (scene) scene->roots_.push_back(std::move(self));
    if (scene && scene_ != scene) SetSceneRecursive(scene);

    if (keepWorld) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
        const glm::vec3 parentScale = parent ? parent->transform_.LossyScale() : glm::vec3(1.0f);
        glm::vec3 local = worldScale;
        // World scale 6 under a parent scaled by 2 becomes local 3. Where the parent's scale is 0,
        // the axis takes the world value undivided.
        for (int i = 0; i < 3; ++i) local[i] = parentScale[i] != 0.0f ? worldScale[i] / parentScale[i] : worldScale[i];
        transform_.SetLocalScale(local);
    }
    // Compared with what the scene has run, not with the tree before the move: an object taken
    // out of a tree that is being activated has not had its activation yet.
    if (scene_) scene_->SyncActivation(*this);
}

}  // namespace dangle
