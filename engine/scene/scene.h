#pragma once
// The scene: owns its root objects, dispatches lifecycle callbacks, copies templates, destroys
// objects (at once, at the end of the frame, or after a delay of game time), and hosts per-scene
// systems. One frame's order is driven by FrameLoop (engine/time).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_system.h"
#include "engine/reflect/type_info.h"

namespace dangle {

struct SceneClock {
    double time = 0.0;          // game time, seconds since the scene started
    double realTime = 0.0;      // real time, seconds since program start (never scaled)
    float deltaTime = 0.0f;     // duration of the current frame
    float fixedDeltaTime = 0.02f;
    uint64_t frameCount = 0;    // frames completed
    uint64_t fixedStepCount = 0;
    bool inFixedStep = false;
    // Game time not yet taken by fixed steps: part of the scene's time, so that any loop that
    // steps the scene (the window's, a headless driver, a replay) carries on from the same phase.
    double fixedAccumulator = 0.0;
    // Set between frames by a program that steps the scene itself over several frames (the undo's
    // replay): the next frame only draws what is there (no input, no time, no callbacks) and
    // clears the flag.
    bool drawOnlyNextFrame = false;
};

// A copy of a tree made ahead of time, out of any scene, to be placed later by Scene::Copy in
// place of copying the same original then (see Scene::PrepareCopy).
class PreparedCopy {
public:
    PreparedCopy() = default;
    // Whether this holds a copy of `original` (the same object, not destroyed since).
    bool IsCopyOf(const SceneObject& original) const { return tree_ && original_.Get() == &original; }
    explicit operator bool() const { return tree_ != nullptr; }

private:
    friend class Scene;
    Handle<SceneObject> original_;
    std::unique_ptr<SceneObject> tree_;
};

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene that game code treats as the loaded one: the first scene created, until it is
    // destroyed or another is made current.
    static Scene* Current();
    static void SetCurrent(Scene* scene);

    // Objects ---------------------------------------------------------------------------------
    // A new, empty, active object. Created under `parent` when given.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Moves a detached object (one that belongs to no scene, such as a loaded template's tree) into
    // this scene; it gets its lifecycle callbacks if it is active in the tree.
    SceneObject* Adopt(std::unique_ptr<SceneObject> object, SceneObject* parent = nullptr);

    // Deep copy of an object tree, including inactive descendants and every component. Handles in
    // the copy that point into the copied tree are remapped to the copies; all others are kept.
    // Without a position the copy keeps the template's local placement under `parent`; with one,
    // the copy is placed at that world position (and rotation). For an active copy, OnCreate and
    // OnEnable run before this returns.
    SceneObject* Copy(const SceneObject& original, SceneObject* parent = nullptr,
                      std::optional<glm::vec3> position = std::nullopt,
                      std::optional<glm::quat> rotation = std::nullopt);
    // Copies the component's object and returns the corresponding component of the copy.
    template <class T>
    T* Copy(const T& component, SceneObject* parent = nullptr, std::optional<glm::vec3> position = std::nullopt,
            std::optional<glm::quat> rotation = std::nullopt) {
        const Component& base = component;
        SceneObject* copy = Copy(base.Object(), parent, position, rotation);
        return static_cast<T*>(CorrespondingComponent(base, *copy));
    }
    // Detached copy (no scene, no callbacks): used by the content loader for placed templates.
    static std::unique_ptr<SceneObject> CopyDetached(const SceneObject& original);
    // The work of a copy done now, for a template that does not change until the copy is placed
    // (a loaded template): its objects and components are made and their fields copied, but they
    // get their ids only when placed, so that Copy(prepared, ...) then gives exactly what
    // Copy(original, ...) would give at that moment, ids included.
    static PreparedCopy PrepareCopy(const SceneObject& original);
    SceneObject* Copy(PreparedCopy prepared, SceneObject* parent = nullptr,
                      std::optional<glm::vec3> position = std::nullopt,
                      std::optional<glm::quat> rotation = std::nullopt);
    // Places `ahead` when it holds a copy of `original`, otherwise copies `original`: the same
    // result either way. `ahead` is empty afterwards.
    SceneObject* Copy(const SceneObject& original, PreparedCopy& ahead, SceneObject* parent = nullptr,
                      std::optional<glm::vec3> position = std::nullopt,
                      std::optional<glm::quat> rotation = std::nullopt);

    const std::vector<std::unique_ptr<SceneObject>>& Roots() const { return roots_; }
    SceneObject* FindObject(std::string_view name) const;  // first active object with that name
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;  // active only

    // Every enabled-or-not component of type T on active objects, in hierarchy order.
    template <class T>
    std::vector<T*> FindAll() const {
        std::vector<T*> out;
        for (const auto& r : roots_)
            if (!r->IsDestroyed() && r->Active()) {
                auto part = r->FindAllInTree<T>(false);
                out.insert(out.end(), part.begin(), part.end());
            }
        return out;
    }
    template <class T>
    T* Find() const {
        for (const auto& r : roots_)
            if (!r->IsDestroyed() && r->Active())
                if (T* t = r->FindInTree<T>(false)) return t;
        return nullptr;
    }

    // Destruction -------------------------------------------------------------------------------
    void Destroy(SceneObject* object);                 // at the end of the current frame
    void Destroy(SceneObject* object, float seconds);  // after that much game time
    void Destroy(Component* component);
    void Destroy(Component* component, float seconds);
    void DestroyNow(SceneObject* object);
    void DestroyNow(Component* component);
    void DestroyAll();

    // Systems -------------------------------------------------------------------------------------
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto sys = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *sys;
        AddSystemImpl(std::type_index(typeid(T)), std::move(sys));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        auto it = systemsByType_.find(std::type_index(typeid(T)));
        return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
    }
    // The system of type T; created with `T(Scene&)` on first use.
    template <class T>
    T& System() {
        if (T* t = GetSystem<T>()) return *t;
        return AddSystem<T>(*this);
    }
    const std::vector<SceneSystem*>& Systems() const { return systemsOrdered_; }
    // Whether a system Draws() this frame: false in headless runs, where nobody sees the picture,
    // and in frames that a window steps without drawing them (a replay, a screenshot run's first
    // frames).
    bool IsDrawn() const;

    // Time and frame phases (called by FrameLoop) -------------------------------------------------
    SceneClock& Clock() { return clock_; }
    const SceneClock& Clock() const { return clock_; }
    void DispatchPhysicsStep();
    void DispatchFirstFrameAndFrame();
    void DispatchLateFrame();
    void EndOfFrame();

    // Callbacks observed by systems that keep state per object (e.g. routines stop with their host).
    // Each deactivation in the tree bumps the object's epoch.
    uint64_t DeactivationEpoch(const SceneObject& object) const;

    // Counters of the changes that systems keeping their own copy of the placement of objects
    // (the 2D physics) watch, so that a step where nothing moved can skip looking: a change of a
    // transform's values on an object that is watched or has a watched object below it
    // (SceneObject::WatchTransforms) bumps `transforms`, a move to another parent (of any object)
    // also bumps `hierarchy`, and a change of an object's layer bumps `layers`. Only ever increase.
    struct ChangeCounts {
        uint64_t transforms = 0;
        uint64_t hierarchy = 0;
        uint64_t layers = 0;
        bool operator==(const ChangeCounts&) const = default;
    };
    const ChangeCounts& Changes() const { return changes_; }
    void NoteTransformChange() { ++changes_.transforms; }
    // `where` is the object whose children changed (nullptr: the roots); `alsoWhere` a second one
    // (the old parent of a move).
    void NoteHierarchyChange(SceneObject* where, SceneObject* alsoWhere = nullptr) {
        ++changes_.hierarchy;
        ++changes_.transforms;
        NoteStructureChange(where);
        StampSubtrees(alsoWhere);
    }
    // Bumped by every change that can change what a search of the tree (FindAllInTree, Find, Get)
    // finds: an object made, copied, moved, (de)activated or destroyed, a component added or
    // destroyed. While it stays the same, the components a search found are still there and a
    // search would find them again in the same order. Only ever increases. The object where a
    // change happened and every object above it take the new version as their
    // SubtreeStructureVersion.
    uint64_t StructureVersion() const { return structure_; }
    void NoteStructureChange(SceneObject* where) {
        ++structure_;
        StampSubtrees(where);
    }
    void NoteLayerChange() { ++changes_.layers; }

    // Internal: called by SceneObject and Component.
    // Runs the activation or deactivation that the object's place in the tree now calls for.
    void SyncActivation(SceneObject& object);
    void OnComponentEnabledChanged(Component& c);
    void OnComponentAdded(Component& c);

private:
    friend class SceneObject;
    // A copy of the tree's objects and components, each with its defaults: created in the order of
    // the tree (an object, its components, then its children), as the ids of the copies show.
    static std::unique_ptr<SceneObject> CloneTree(const SceneObject& src);
    // Copies every listed field of src's components onto dst's, object by object in the same order.
    static void CopyFields(const SceneObject& src, SceneObject& dst, CopyContext& ctx);
    static std::unique_ptr<SceneObject> CopyTree(const SceneObject& original);
    SceneObject* Place(std::unique_ptr<SceneObject> root, SceneObject* parent, std::optional<glm::vec3> position,
                       std::optional<glm::quat> rotation);
    // `where` and every object above it take the current StructureVersion.
    void StampSubtrees(SceneObject* where);
    void AddSystemImpl(std::type_index type, std::unique_ptr<SceneSystem> sys);
    static Component* CorrespondingComponent(const Component& original, SceneObject& copyRoot);
    void ActivateTree(SceneObject& object);
    void DeactivateTree(SceneObject& object);
    void MakeLive(Component& c);
    void MakeNotLive(Component& c);
    void CreateAndEnable(Component& c);
    // OnCreate once, then live if enabled and `stillActive()` (asked after OnCreate: whether the
    // component's object is still active in the tree).
    template <class StillActive>
    void CreateAndEnable(Component& c, StillActive&& stillActive);
    void DestroyObjectNow(SceneObject& object);
    void DestroyComponentNow(Component& c);
    void RunDestroyCallbacks(SceneObject& object);
    void CompactLive();

    std::vector<std::unique_ptr<SceneObject>> roots_;
    // Enabled components of active objects, in enable order: those with frame callbacks, and
    // those with a physics-step callback.
    std::vector<Component*> frameLive_;
    std::vector<Component*> physicsLive_;
    bool liveHasHoles_ = false;
    struct PendingObject { Handle<SceneObject> object; double due; };
    struct PendingComponent { Handle<Component> component; double due; };
    std::vector<PendingObject> pendingObjects_;
    std::vector<PendingComponent> pendingComponents_;
    std::unordered_map<std::type_index, SceneSystem*> systemsByType_;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    std::vector<SceneSystem*> systemsOrdered_;
    SceneClock clock_;
    ChangeCounts changes_;
    uint64_t structure_ = 0;
    std::vector<std::unique_ptr<SceneObject>> graveyardObjects_;
    std::vector<std::unique_ptr<Component>> graveyardComponents_;
};

}  // namespace dangle
