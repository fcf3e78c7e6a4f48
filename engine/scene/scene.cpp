/*
 * Keeps a forest of objects and drives their components through creation, enabling, frame
 * callbacks and destruction. Attaching, switching or adding something ends in ActivateTree or
 * CreateAndEnable, which enter components in the live lists that the Dispatch methods walk.
 * Copying runs in two passes, first the shape of the tree and then the field values, before the
 * result is attached and activated. Callbacks may change the tree at almost any point, so live
 * entries are blanked instead of erased, destroyed memory waits in the graveyards, and EndOfFrame
 * must run after the dispatches to carry out due destructions and tidy up.
 */
#include "engine/scene/scene.h"

#include <algorithm>
#include <stdexcept>

namespace dangle {

namespace {
// Not owned. It is null until a scene is constructed, and again after the current one dies.
Scene* g_current = nullptr;
}

Scene* Scene::Current() { return g_current; }
void Scene::SetCurrent(Scene* scene) { g_current = scene; }

Scene::Scene() {
    if (!g_current) g_current = this;
}

// The scene stays current while its objects are destroyed, so Scene::Current() still answers
// inside their OnDestroy.
Scene::~Scene() {
    DestroyAll();
    graveyardObjects_.clear();
    graveyardComponents_.clear();
    // Systems go last: components' OnDestroy may still talk to them.
    systemsOrdered_.clear();
    // Both lookup tables are emptied before the owners, so GetSystem gives null during teardown
    // instead of a freed system. The owners are then popped from the back, newest system first.
    systemsByType_.clear();
    while (!systems_.empty()) systems_.pop_back();
    // No other living scene is promoted: Current() is null until SetCurrent is called or a new
    // scene is constructed.
    if (g_current == this) g_current = nullptr;
}

// ---- objects -----------------------------------------------------------------------------------

void Scene::StampSubtrees(SceneObject* where) {
    // Climbs by parent_, so the parent link must be set before stamping. With structure_ at 7, the
    // object, its parent and its root take 7, while siblings keep their older number. A null start
    // does nothing.
    for (SceneObject* o = where; o; o = o->parent_) o->subtreeStructure_ = structure_;
}

SceneObject* Scene::CreateObject(std::string name, SceneObject* parent) {
    auto obj = std::make_unique<SceneObject>(std::move(name));
    return Adopt(std::move(obj), parent);
}

// The order matters: the parent link comes first because NoteHierarchyChange climbs it, and
// activation comes last so that callbacks find the object already attached to its scene and its
// owning list.
SceneObject* Scene::Adopt(std::unique_ptr<SceneObject> object, SceneObject* parent) {
    SceneObject* raw = object.get();
    raw->parent_ = parent;
    raw->SetSceneRecursive(this);
    NoteHierarchyChange(raw);
    if (parent) parent->children_.push_back(std::move(object));
    else roots_.push_back(std::move(object));
    if (raw->ActiveInTree()) ActivateTree(*raw);
    return raw;
}

// ---- copies ------------------------------------------------------------------------------------

SceneObject* CopyContext::Map(const SceneObject* original) const {
    // Finds the twin by position: it maps the parent first, by recursion up to sourceRoot, then
    // takes the child with the same rank. An object outside the source tree climbs to a parentless
    // root and gives null.
    if (!original || !sourceRoot) return nullptr;
    if (original == sourceRoot) return copyRoot;
    if (original->IsDestroyed()) return nullptr;
    const SceneObject* parent = original->Parent();
    if (!parent) return nullptr;
    SceneObject* parentCopy = Map(parent);
    if (!parentCopy) return nullptr;
    size_t k = 0;
    for (const auto& ch : parent->Children()) {
        if (ch.get() == original) return k < parentCopy->ChildCount() ? parentCopy->Child(k) : nullptr;
        // Destroyed siblings are not counted because CloneTree leaves them out. With children A,
        // destroyed B and C, C has rank 1 and maps to Child(1) of the parent's copy.
        if (!ch->IsDestroyed()) ++k;
    }
    return nullptr;
}

// Maps the owning object first, then uses the component's rank among those not destroyed, the same
// rank CloneTree gives its copy.
Component* CopyContext::Map(const Component* original) const {
    if (!original || !original->object_ || original->IsDestroyed()) return nullptr;
    SceneObject* objectCopy = Map(original->object_);
    if (!objectCopy) return nullptr;
    size_t k = 0;
    for (const auto& c : original->object_->Components()) {
        if (c.get() == original) return k < objectCopy->Components().size() ? objectCopy->Components()[k].get() : nullptr;
        if (!c->IsDestroyed()) ++k;
    }
    return nullptr;
}

// Picks the overload by runtime type. A null pointer fails both casts and gives null.
Identified* CopyContext::Map(const Identified* original) const {
    if (const auto* o = dynamic_cast<const SceneObject*>(original)) return Map(o);
    if (const auto* c = dynamic_cast<const Component*>(original)) return Map(c);
    return nullptr;
}

// Builds the shape only: fields of the components keep their defaults until CopyFields. Flags are
// written directly instead of through setters, so nothing is activated and no callback runs.
std::unique_ptr<SceneObject> Scene::CloneTree(const SceneObject& src) {
    auto dst = std::make_unique<SceneObject>(src.Name());
    dst->tag_ = src.tag_;
    dst->layer_ = src.layer_;
    dst->active_ = src.active_;
    dst->transform_.CopyLocalFrom(src.transform_);
    dst->components_.reserve(src.components_.size());
    for (const auto& c : src.components_) {
        if (c->IsDestroyed()) continue;
        const TypeInfo& ti = c->Type();
        // A type without a create function stops the whole copy. The partial tree is still held by
        // unique_ptr, so it is freed and no scene has been touched.
        if (!ti.create) throw std::logic_error("component type " + ti.name + " cannot be copied");
        std::unique_ptr<Component> copy = ti.create();
        copy->enabled_ = c->enabled_;
        copy->object_ = dst.get();
        dst->components_.push_back(std::move(copy));
    }
    dst->children_.reserve(src.children_.size());
    for (const auto& ch : src.children_) {
        if (ch->IsDestroyed()) continue;
        auto childCopy = CloneTree(*ch);
        childCopy->parent_ = dst.get();
        dst->children_.push_back(std::move(childCopy));
    }
    return dst;
}

// Runs after the whole tree is cloned, because a field may refer to an object or component that
// comes later in the tree, and ctx can map it only once its copy exists.
void Scene::CopyFields(const SceneObject& src, SceneObject& dst, CopyContext& ctx) {
    size_t k = 0;
    for (const auto& c : src.components_) {
        if (c->IsDestroyed()) continue;
        // k advances only for components that are not destroyed, which keeps it in step with the
        // gapless list CloneTree made.
        Component& to = *dst.components_[k++];
        const TypeInfo& ti = c->Type();
        void* from = ti.self(const_cast<Component*>(c.get()));
        void* into = ti.self(&to);
        for (const FieldInfo& f : ti.fields) f.codec->Copy(f.address(from), f.address(into), ctx);
        // Called once this component's fields are all in place; components and children further on
        // in the tree still hold their defaults at this point.
        ti.FieldsWritten(to);
    }
    k = 0;
    for (const auto& ch : src.children_) {
        if (ch->IsDestroyed()) continue;
        CopyFields(*ch, *dst.children_[k++], ctx);
    }
}

std::unique_ptr<SceneObject> Scene::CopyTree(const SceneObject& original) {
    auto root = CloneTree(original);
    CopyContext ctx;
    ctx.sourceRoot = &original;
    ctx.copyRoot = root.get();
    CopyFields(original, *root, ctx);
    return root;
}

std::unique_ptr<SceneObject> Scene::CopyDetached(const SceneObject& original) { return CopyTree(original); }

PreparedCopy Scene::PrepareCopy(const SceneObject& original) {
    PreparedCopy out;
    // Must be alive while CopyTree constructs the objects, since it is what holds their ids back.
    // AssignIds hands them out at placement.
    Identified::DeferIds later;
    out.tree_ = CopyTree(original);
    out.original_ = Handle<SceneObject>(&original);
    return out;
}

namespace {

// The ids of a tree made while ids were deferred, in the order a copy hands them out.
void AssignIds(SceneObject& o) {
    // An object with two components and one child takes its ids in the order object, first
    // component, second component, child, matching the order of construction in CloneTree.
    o.AssignId();
    for (const auto& c : o.Components()) c->AssignId();
    for (const auto& ch : o.Children()) AssignIds(*ch);
}

}  // namespace

SceneObject* Scene::Copy(PreparedCopy prepared, SceneObject* parent, std::optional<glm::vec3> position,
                         std::optional<glm::quat> rotation) {
    // An empty or already used copy gives null here, before AssignIds would dereference the
    // missing tree.
    if (!prepared.tree_) return nullptr;
    AssignIds(*prepared.tree_);
    return Place(std::move(prepared.tree_), parent, position, rotation);
}

SceneObject* Scene::Copy(const SceneObject& original, SceneObject* parent, std::optional<glm::vec3> position,
                         std::optional<glm::quat> rotation) {
    return Place(CopyTree(original), parent, position, rotation);
}

SceneObject* Scene::Copy(const SceneObject& original, PreparedCopy& ahead, SceneObject* parent,
                         std::optional<glm::vec3> position, std::optional<glm::quat> rotation) {
    PreparedCopy taken = std::move(ahead);
    // Emptied before placement, so callbacks run by the copy already see it empty. If the prepared
    // tree belongs to another original, it is discarded when this method returns.
    ahead = PreparedCopy();
    return taken.IsCopyOf(original) ? Copy(std::move(taken), parent, position, rotation)
                                    : Copy(original, parent, position, rotation);
}

// Follows the same steps as Adopt, with the placement set in between: after the parent link, which
// a world position depends on, and before activation, so that OnCreate and OnEnable see the final
// position and rotation.
SceneObject* Scene::Place(std::unique_ptr<SceneObject> root, SceneObject* parent, std::optional<glm::vec3> position,
                          std::optional<glm::quat> rotation) {
    SceneObject* raw = root.get();
    raw->parent_ = parent;
    raw->SetSceneRecursive(this);
    NoteHierarchyChange(raw);
    if (parent) parent->children_.push_back(std::move(root));
    else roots_.push_back(std::move(root));
    if (position) raw->GetTransform().SetPosition(*position);
    if (rotation) raw->GetTransform().SetRotation(*rotation);
    if (raw->ActiveInTree()) ActivateTree(*raw);
    return raw;
}

Component* Scene::CorrespondingComponent(const Component& original, SceneObject& copyRoot) {
    // The copied object's components are in the same order as the original's.
    const SceneObject& src = original.Object();
    // The rank skips destroyed components on both sides. For A, destroyed B and C, the rank of C
    // is 1, which selects the second component of the copy.
    size_t index = 0;
    for (const auto& c : src.Components()) {
        if (c->IsDestroyed()) continue;
        if (c.get() == &original) break;
        ++index;
    }
    size_t k = 0;
    for (const auto& c : copyRoot.Components()) {
        if (c->IsDestroyed()) continue;
        if (k++ == index) return c.get();
    }
    return nullptr;
}

// Walks depth first with an explicit stack. Roots and children are pushed in reverse so that they
// pop in list order: with roots R1 (child A) and R2, the visit goes R1, A, R2. Skipping an
// inactive object skips everything below it.
SceneObject* Scene::FindObject(std::string_view name) const {
    std::vector<const SceneObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (o->IsDestroyed() || !o->Active()) continue;
        if (o->Name() == name) return const_cast<SceneObject*>(o);
        for (auto it = o->Children().rbegin(); it != o->Children().rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

// The same walk as FindObject, but it continues below a match, so results come in hierarchy order.
std::vector<SceneObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    std::vector<const SceneObject*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (o->IsDestroyed() || !o->Active()) continue;
        if (o->Tag() == tag) out.push_back(const_cast<SceneObject*>(o));
        for (auto it = o->Children().rbegin(); it != o->Children().rend(); ++it) stack.push_back(it->get());
    }
    return out;
}

// ---- lifecycle -----------------------------------------------------------------------------------

void Scene::MakeLive(Component& c) {
    // Makes repeated calls harmless. The flag is set before OnEnable, so a callback that leads
    // back here cannot enter the component twice.
    if (c.live_) return;
    c.live_ = true;
    const uint32_t callbacks = c.Callbacks();
    if (callbacks & Component::CALLBACK_FRAME) {
        // Remembering the slot lets MakeNotLive take the component out without searching the list.
        c.frameIndex_ = static_cast<int32_t>(frameLive_.size());
        frameLive_.push_back(&c);
    }
    if (callbacks & Component::CALLBACK_PHYSICS) {
        c.physicsIndex_ = static_cast<int32_t>(physicsLive_.size());
        physicsLive_.push_back(&c);
    }
    c.OnEnable();
}

void Scene::MakeNotLive(Component& c) {
    if (!c.live_) return;
    c.live_ = false;
    auto drop = [this, &c](std::vector<Component*>& list, int32_t& index) {
        if (index >= 0 && index < static_cast<int32_t>(list.size()) && list[index] == &c) {
            // The slot is blanked, not erased, because a dispatch loop may be walking this list
            // and the other components' stored indices must stay right. CompactLive closes the
            // holes later.
            list[index] = nullptr;
            liveHasHoles_ = true;
        }
        index = -1;
    };
    drop(frameLive_, c.frameIndex_);
    drop(physicsLive_, c.physicsIndex_);
    c.OnDisable();
}

template <class StillActive>
void Scene::CreateAndEnable(Component& c, StillActive&& stillActive) {
    if (c.destroyed_) return;
    // A disabled component on an active object still gets OnCreate; only OnEnable waits for it to
    // be enabled.
    if (!c.created_) {
        c.created_ = true;
        c.OnCreate();
    }
    // All three conditions are read after OnCreate, which may itself have disabled or destroyed
    // the component or switched its object off.
    if (c.enabled_ && !c.destroyed_ && stillActive()) MakeLive(c);
}

void Scene::CreateAndEnable(Component& c) {
    CreateAndEnable(c, [&c] { return c.object_->ActiveInTree(); });
}

void Scene::ActivateTree(SceneObject& object) {
    // Called for an object that is active in the tree. Whether it still is after a callback is
    // looked up again only if the callback changed the structure (a switch, a move, a destruction
    // anywhere in the scene); otherwise the answer stands.
    object.activated_ = true;
    uint64_t stillActiveAt = structure_;
    auto stillActive = [&] {
        // A cheap comparison replaces the climb through the parents. If a callback moves
        // structure_ from 5 to 6, the next question climbs once, records 6, and later ones are
        // cheap again.
        if (structure_ == stillActiveAt) return true;
        if (!object.ActiveInTree()) return false;
        stillActiveAt = structure_;
        return true;
    };
    // Indexed, with the size read each turn, because callbacks may add components. One added
    // meanwhile was already handled by OnComponentAdded, and the created and live flags make the
    // second visit do nothing.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        // Components not reached yet stay uncreated; a later activation walks the whole list again
        // and picks them up.
        if (!stillActive()) return;
        CreateAndEnable(*object.components_[i], stillActive);
    }
    for (size_t i = 0; i < object.children_.size(); ++i) {
        SceneObject& ch = *object.children_[i];
        if (ch.active_ && !ch.destroyed_ && stillActive()) ActivateTree(ch);
    }
}

// The flag is cleared before the callbacks, so a SyncActivation from within OnDisable does not
// deactivate this object a second time.
void Scene::DeactivateTree(SceneObject& object) {
    object.activated_ = false;
    ++object.deactivations_;
    for (size_t i = 0; i < object.components_.size(); ++i) MakeNotLive(*object.components_[i]);
    for (size_t i = 0; i < object.children_.size(); ++i) {
        SceneObject& ch = *object.children_[i];
        // Children that were already inactive are passed over, so they get no second OnDisable and
        // their epoch does not move.
        if (ch.activated_ && !ch.destroyed_) DeactivateTree(ch);
    }
}

uint64_t Scene::DeactivationEpoch(const SceneObject& object) const { return object.deactivations_; }

// Compares what the tree calls for with what was last done, so extra calls cost nothing. Switching
// on a child below an inactive parent gives false for both and runs no callback.
void Scene::SyncActivation(SceneObject& object) {
    if (object.destroyed_) return;
    const bool now = object.ActiveInTree();
    if (now && !object.activated_) ActivateTree(object);
    else if (!now && object.activated_) DeactivateTree(object);
}

void Scene::OnComponentEnabledChanged(Component& c) {
    // On an inactive object the change needs no action now, since ActivateTree reads enabled_ when
    // the object becomes active.
    if (c.destroyed_ || !c.object_->ActiveInTree()) return;
    if (c.enabled_) CreateAndEnable(c);
    else MakeNotLive(c);
}

void Scene::OnComponentAdded(Component& c) {
    // The version is raised before OnCreate, so a search result cached earlier already counts as
    // stale inside the callback.
    NoteStructureChange(c.object_);
    if (c.object_->ActiveInTree()) CreateAndEnable(c);
}

// ---- frame phases ----------------------------------------------------------------------------------

void Scene::DispatchPhysicsStep() {
    // The count is fixed at the start, so a component enabled during the step waits for the next
    // one: with three entries, a fourth lands at index 3 and is not visited. The second bound
    // covers a list that shrinks meanwhile, and null entries are components disabled since the
    // last compaction.
    const size_t n = physicsLive_.size();
    for (size_t i = 0; i < n && i < physicsLive_.size(); ++i)
        if (Component* c = physicsLive_[i]) c->OnPhysicsStep();
}

void Scene::DispatchFirstFrameAndFrame() {
    // First frames, including those of components enabled by another component's first frame.
    for (size_t i = 0; i < frameLive_.size(); ++i) {
        Component* c = frameLive_[i];
        if (c && !c->firstFrameDone_) {
            // Set before the call and not cleared on disabling, so a component that is disabled
            // and enabled again does not repeat its first frame.
            c->firstFrameDone_ = true;
            c->OnFirstFrame();
        }
    }
    // Counted after the first loop, so components enabled by a first frame also get OnFrame now.
    // Those enabled during OnFrame land past n and start with the next frame.
    const size_t n = frameLive_.size();
    for (size_t i = 0; i < n && i < frameLive_.size(); ++i) {
        Component* c = frameLive_[i];
        if (c && c->firstFrameDone_) c->OnFrame();
    }
}

void Scene::DispatchLateFrame() {
    const size_t n = frameLive_.size();
    for (size_t i = 0; i < n && i < frameLive_.size(); ++i) {
        Component* c = frameLive_[i];
        // A component enabled during OnFrame is already in the list but has had no first frame, so
        // its late frame is held back too.
        if (c && c->firstFrameDone_) c->OnLateFrame();
    }
}

// Slides the remaining entries down without reordering them, so callbacks keep their enable order.
// For A, null, B the list becomes A, B and B's stored index goes from 2 to 1.
void Scene::CompactLive() {
    if (!liveHasHoles_) return;
    auto compact = [](std::vector<Component*>& list, int32_t Component::*index) {
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r) {
            if (Component* c = list[r]) {
                c->*index = static_cast<int32_t>(w);
                list[w++] = c;
            }
        }
        list.resize(w);
    };
    compact(frameLive_, &Component::frameIndex_);
    compact(physicsLive_, &Component::physicsIndex_);
    liveHasHoles_ = false;
}

void Scene::EndOfFrame() {
    // Due destructions, in the order they were asked for. A destruction may queue others.
    for (size_t i = 0; i < pendingObjects_.size();) {
        // The small tolerance accepts a clock that rounding left just short: an object due at 2.0
        // goes when the time is 1.9999995.
        if (pendingObjects_[i].due <= clock_.time + 1e-6) {
            Handle<SceneObject> h = pendingObjects_[i].object;
            // The entry is removed before the destruction because OnDestroy may append to this
            // vector and move its storage. The next entry slides into slot i, so i stays. Anything
            // queued from a callback without delay is reached by this same loop.
            pendingObjects_.erase(pendingObjects_.begin() + static_cast<long>(i));
            if (SceneObject* o = h.Get()) DestroyNow(o);
        } else {
            ++i;
        }
    }
    // Components follow objects, so one whose object has just gone is found through its released
    // handle as null and skipped. An object queued from here waits for the next EndOfFrame.
    for (size_t i = 0; i < pendingComponents_.size();) {
        if (pendingComponents_[i].due <= clock_.time + 1e-6) {
            Handle<Component> h = pendingComponents_[i].component;
            pendingComponents_.erase(pendingComponents_.begin() + static_cast<long>(i));
            if (Component* c = h.Get()) DestroyNow(c);
        } else {
            ++i;
        }
    }
    // Memory is freed only after both loops, when the callbacks they started have returned.
    graveyardObjects_.clear();
    graveyardComponents_.clear();
    CompactLive();
}

// ---- destruction ----------------------------------------------------------------------------------

void Scene::Destroy(SceneObject* object) { Destroy(object, 0.0f); }

void Scene::Destroy(SceneObject* object, float seconds) {
    if (!object || object->destroyed_) return;
    // Only a request without delay marks the object as queued; a timed one leaves it unmarked
    // until it is due.
    if (seconds <= 0.0f) object->destroyQueued_ = true;
    // Negative delays count as zero, and a delay of 2 asked for at time 10 falls due at 12. Asking
    // twice is harmless: the handle lets the later entry find nothing.
    pendingObjects_.push_back({Handle<SceneObject>(object), clock_.time + std::max(0.0f, seconds)});
}

void Scene::Destroy(Component* component) { Destroy(component, 0.0f); }

void Scene::Destroy(Component* component, float seconds) {
    if (!component || component->destroyed_) return;
    pendingComponents_.push_back({Handle<Component>(component), clock_.time + std::max(0.0f, seconds)});
}

void Scene::RunDestroyCallbacks(SceneObject& object) {
    // Disable the whole subtree first, then tell every created component it is going away.
    if (object.activated_) DeactivateTree(object);
    // Listed after deactivation, because OnDisable may still change the tree. Parents come before
    // their children.
    std::vector<SceneObject*> order;
    std::vector<SceneObject*> stack{&object};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    // Every object is marked before the first OnDestroy, so callbacks see the whole subtree as
    // gone and a further Destroy or DestroyNow on any of these objects returns at once.
    for (SceneObject* o : order) o->destroyed_ = true;
    NoteStructureChange(&object);
    for (SceneObject* o : order)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.destroyed_) continue;
            c.destroyed_ = true;
            // A component whose object was never active had no OnCreate, so it gets no OnDestroy
            // either.
            if (c.created_) c.OnDestroy();
        }
    for (SceneObject* o : order) {
        // A separate pass, so that no handle into the subtree is released while OnDestroy
        // callbacks are still running in it.
        for (auto& c : o->components_) c->ReleaseHandles();
        o->ReleaseHandles();
        o->deactivations_ = 0;
    }
}

void Scene::DestroyNow(SceneObject* object) {
    if (!object || object->destroyed_) return;
    RunDestroyCallbacks(*object);
    // Detach and keep the memory until the end of the frame: callers up the stack may still be
    // inside a callback of this object.
    auto& list = object->parent_ ? object->parent_->children_ : roots_;
    // Looked up only now, because the callbacks may have shifted the list.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == object; });
    if (it != list.end()) {
        // Ownership moves out before the erase, which would otherwise free the object here.
        graveyardObjects_.push_back(std::move(*it));
        list.erase(it);
    }
    // Kept because the link is cleared next, while the version stamp must climb from the old
    // parent. For a root it is null and only the counters move.
    SceneObject* parent = object->parent_;
    object->parent_ = nullptr;
    NoteHierarchyChange(parent);
}

void Scene::DestroyNow(Component* component) {
    if (!component || component->destroyed_) return;
    // OnDisable comes before OnDestroy, the same order as when a whole object is destroyed.
    MakeNotLive(*component);
    component->destroyed_ = true;
    NoteStructureChange(component->object_);
    if (component->created_) component->OnDestroy();
    component->ReleaseHandles();
    auto& list = component->object_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == component; });
    if (it != list.end()) {
        graveyardComponents_.push_back(std::move(*it));
        list.erase(it);
    }
}

// Takes the last root each time until none is left, so roots created by an OnDestroy are destroyed
// as well. It frees the graveyards at once, so no callback of these objects may still be running
// when it is called.
void Scene::DestroyAll() {
    while (!roots_.empty()) DestroyNow(roots_.back().get());
    pendingObjects_.clear();
    pendingComponents_.clear();
    graveyardObjects_.clear();
    graveyardComponents_.clear();
    CompactLive();
}

// ---- systems -----------------------------------------------------------------------------------------

bool Scene::IsDrawn() const {
    for (const SceneSystem* s : systemsOrdered_)
        if (s->Draws()) return true;
    return false;
}

void Scene::AddSystemImpl(std::type_index type, std::unique_ptr<SceneSystem> sys) {
    SceneSystem* raw = sys.get();
    systems_.push_back(std::move(sys));
    // Adding a second system of the same type makes lookups return the newer one, while both stay
    // owned and ordered.
    systemsByType_[type] = raw;
    systemsOrdered_.push_back(raw);
    // A stable sort keeps systems of equal Order() in the order they were added: adding another 0
    // to 0, 10 puts it between them.
    std::stable_sort(systemsOrdered_.begin(), systemsOrdered_.end(),
                     [](SceneSystem* a, SceneSystem* b) { return a->Order() < b->Order(); });
}

}  // namespace dangle
