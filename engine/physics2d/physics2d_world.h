#pragma once
// The 2D physics of one scene (a scene system: `scene.System<Physics2DWorld>()`).
//
// Each fixed step, after the components' OnPhysicsStep:
//   1. Sync: bodies, colliders and hinges that were enabled since are made; field changes are given
//      to Box2D; objects that something else moved (or whose ancestors moved) move their bodies;
//      layer changes refilter contacts. Changes are found by change, not by search:
//      - the walks up the parents that find moved objects, changed chains and layers run only on a
//        step after something changed them: a component entered or left, or a transform, a parent
//        or a layer changed in the scene (Scene::Changes()) other than by the write-back of a body
//        that carries no other body;
//      - the components' setters put a component whose field changed on a dense list of changed
//        ones (once); the sync compares only those with what Box2D was given, in the order of the
//        world's lists (a walk gives the marked bodies their fields on its way and compares every
//        collider, as it looks at each anyway);
//      - hinges depend on their bodies' Box2D bodies and scales as well: in a sync in which a body
//        was made or rescaled every hinge is compared (a body removed takes its joints with it and
//        tells their hinges at once).
//      A step after which nothing moved and nothing was written touches no component at all
//      (LastSyncCounts()).
//   2. Box2D steps with the settings' iterations.
//   3. Awake bodies write their pose back to their objects (parents before children).
//   4. Trigger-enter callbacks run, once per pair of colliders that began to overlap, never from
//      inside Box2D's own callbacks.
// Queries sync first, so they see what was made or moved since the last step.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics2d/body2d.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/hinge2d.h"
#include "engine/physics2d/physics2d_settings.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_system.h"

class b2World;
class b2Body;

namespace dangle {

struct RayHit2D {
    Collider2D* collider = nullptr;
    glm::vec3 point{0.0f};  // where the ray meets the collider's plane
    float distance = 0.0f;  // along the ray
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2DWorld : public SceneSystem {
public:
    // Starts from `settings` (the program's session hands them over) or, when the world is made
    // on first use, from Physics2DSettings::Global(); sets the scene's fixed step from them.
    explicit Physics2DWorld(Scene& scene);
    Physics2DWorld(Scene& scene, const Physics2DSettings& settings);
    ~Physics2DWorld() override;
    Physics2DWorld(const Physics2DWorld&) = delete;
    Physics2DWorld& operator=(const Physics2DWorld&) = delete;

    int Order() const override { return -100; }
    void FixedStep(float dt) override;

    // The world's own copy of the settings; changes take effect at the next step.
    Physics2DSettings& Settings() { return settings_; }
    const Physics2DSettings& Settings() const { return settings_; }

    // Makes what is pending and pushes moved objects to their bodies (FixedStep does it first).
    void Sync();

    // When no body, collider or hinge is registered any more, starts over with a fresh Box2D world
    // (what a new scene would have), so that what is built next steps exactly as it would in a new
    // scene: Box2D's proxy and contact order depend on what the world held before. Returns whether
    // it did; with anything still registered it keeps the world as it is.
    bool RestartIfEmpty();

    // The nearest collider that the ray (origin, direction) meets within `maxDistance` along it, on
    // a layer of `layerMask`. Each collider lies in the plane z = its object's world z; a ray
    // parallel to those planes is cast in the plane instead. Equally near hits go to the collider
    // that entered the world first.
    RayHit2D GetRayIntersection(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
                                bool hitTriggers = true);
    // The first collider (in world order) on the mask whose shape holds the point.
    Collider2D* OverlapPoint(glm::vec2 point, uint32_t layerMask, bool hitTriggers = true);

    // Called after a step for every pair that began to overlap, with the trigger first (when both
    // are triggers, the one that entered the world first).
    using TriggerCallback = std::function<void(Collider2D& trigger, Collider2D& other)>;
    int AddTriggerEnterListener(TriggerCallback callback);
    void RemoveTriggerEnterListener(int id);

    b2World& NativeWorld() { return *world_; }
    uint64_t StepCount() const { return steps_; }
    // How many syncs walked up the parents (the rest found nothing moved and looked only at the
    // components whose fields were written).
    uint64_t WalkCount() const { return walks_; }
    // How many bodies, colliders and hinges the last sync compared with what Box2D was given (a
    // body made counts as compared). A quiet step, after which nothing moved and no field was
    // written, compares none.
    struct SyncCounts {
        size_t bodies = 0, colliders = 0, hinges = 0;
    };
    SyncCounts LastSyncCounts() const { return lastSync_; }
    size_t BodyCount() const;

private:
    friend class Body2D;
    friend class Collider2D;
    friend class Hinge2D;
    class Callbacks;

    void Register(Body2D& b);
    void Unregister(Body2D& b);
    void Register(Collider2D& c);
    void Unregister(Collider2D& c);
    void Register(Hinge2D& h);
    void Unregister(Hinge2D& h);
    // A setter changed a field: the component goes on its list of changed ones (once).
    void NoteFieldsChanged(Body2D& b);
    void NoteFieldsChanged(Collider2D& c);
    void NoteFieldsChanged(Hinge2D& h);
    template <class T>
    void Note(std::vector<T*>& changed, T& component);
    template <class T>
    void Forget(std::vector<T*>& changed, T& component);
    template <class T>
    static void TakeChanged(std::vector<T*>& changed, std::vector<T*>& out);
    void KeepIfUnsettled(Body2D& b);
    void KeepIfUnsettled(Collider2D& c);

    void MakeNativeWorld();
    void SyncBodies(bool walk);
    bool ApplyBodyFields(Body2D& b, bool moreToCome);
    void SyncColliders(bool walk);
    void SyncHinges();
    void SyncHinge(Hinge2D& h);
    void UpdateQueuedMasses();
    void FindBodiesBelow(uint64_t hierarchy);
    void MarkChanged() { changed_ = true; }
    void WriteBack();
    void DispatchTriggers();

    void CreateBody(Body2D& b, const glm::vec3& pos, const glm::quat& rot);
    void DestroyBody(Body2D& b);
    void UpdateMass(Body2D& b);
    static void SetBase(Body2D& b, const glm::quat& rot);
    void MarkMassDirty(Body2D& b);
    void ReshapeDependants(Body2D& b);
    static float ColliderZ(const Collider2D& c);
    void BuildFixtures(Collider2D& c);
    void DestroyFixtures(Collider2D& c);
    Body2D* FindOwningBody(const Collider2D& c) const;
    bool ChainHolds(const Collider2D& c) const;
    uint64_t ChainVersions(const Collider2D& c) const;
    void BuildJoint(Hinge2D& h, Body2D* own, Body2D* connected, b2Body* a, b2Body* b, const Hinge2D::Key& key);
    void DestroyJoint(Hinge2D& h);

    // Trigger bookkeeping, driven by Box2D's contact callbacks.
    void BeginOverlap(Collider2D* a, Collider2D* b);
    void EndOverlap(Collider2D* a, Collider2D* b);

    Scene& scene_;
    Physics2DSettings settings_;
    std::unique_ptr<Callbacks> callbacks_;
    std::unique_ptr<b2World> world_;
    b2Body* ground_ = nullptr;  // static body at the origin, for hinges pinned to the world
    std::vector<Body2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<Hinge2D*> hinges_;
    bool bodiesHaveHoles_ = false, collidersHaveHoles_ = false, hingesHaveHoles_ = false;
    uint64_t nextColliderOrder_ = 1;
    uint64_t steps_ = 0;
    uint64_t walks_ = 0;
    SyncCounts lastSync_;
    // Components whose fields were written since the last sync, each once (its fieldsChanged_ is
    // set), and the lists they are taken into while the sync works through them.
    std::vector<Body2D*> changedBodies_, scratchBodies_;
    std::vector<Collider2D*> changedColliders_, scratchColliders_;
    std::vector<Hinge2D*> changedHinges_, scratchHinges_;
    // A body was made or rescaled (or the world started): hinges depend on their bodies' Box2D
    // bodies and scales, so the next sync compares every hinge. (A body removed takes its joints
    // with it: DestroyBody tells their hinges.)
    bool allHinges_ = true;
    std::vector<Handle<Body2D>> massQueue_;  // bodies whose mass data must be set again
    // The scene's change counts as of which every body and collider was last found in place, and
    // whether a component entered or left the world since: a step with neither skips the walks
    // up the parents (only the fields are compared).
    Scene::ChangeCounts inPlace_{~0ull, ~0ull, ~0ull};
    bool changed_ = true;
    bool bodiesBelowKnown_ = false;  // Body2D::hasBodyBelow_ is up to date
    uint64_t bodiesBelowHierarchy_ = 0;

    struct PairKey {
        uint64_t a, b;  // collider ids, a < b
        bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    std::map<PairKey, int> overlaps_;  // fixture contacts per touching pair with a trigger
    struct Enter {
        Handle<Collider2D> trigger, other;
        PairKey key;
    };
    std::vector<Enter> enters_;
    std::vector<std::pair<int, TriggerCallback>> triggerListeners_;
    int nextListenerId_ = 1;
};

// Registers the component types of this module with the content loader (safe to call again).
void RegisterPhysics2DTypes();

}  // namespace dangle
