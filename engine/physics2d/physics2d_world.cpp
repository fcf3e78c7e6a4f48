#include "engine/physics2d/physics2d_world.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include <box2d/box2d.h>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace dangle {
namespace {

// Smallest half extent or radius handed to Box2D: thinner shapes have no area to compute a mass
// from, and Box2D refuses degenerate polygons.
constexpr float MIN_EXTENT = 0.0005f;

// The turn about z of a world rotation: where it takes the x axis, seen in the x-y plane.
float AngleOf(const glm::quat& q) {
    const glm::vec3 x = q * glm::vec3(1, 0, 0);
    if (x.x * x.x + x.y * x.y > 1e-8f) return std::atan2(x.y, x.x);
    // Reached when the x axis points almost along z and its shadow in the plane is shorter than
    // 1e-4, too short to give a direction. The y axis runs 90 degrees ahead, so a y axis still
    // along +y gives an angle of 0.
    const glm::vec3 y = q * glm::vec3(0, 1, 0);
    return std::atan2(y.y, y.x) - glm::half_pi<float>();
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Reads back the pointer that BuildFixtures stores in the fixture's user data.
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

// The passes below visit components scattered in memory, one per body, collider or hinge: fetching
// the next few ahead of time (the component, and the object of the one after) hides most of that.
template <class T>
void PrefetchAhead(const std::vector<T*>& list, size_t i) {
    if (i + 8 < list.size()) {
        __builtin_prefetch(list[i + 8]);
        __builtin_prefetch(reinterpret_cast<const char*>(list[i + 8]) + 64);
    }
    // This entry is dereferenced, so the list must hold no null slots; Sync closes the holes
    // before the passes run.
    if (i + 4 < list.size()) {
        // The object's layer, transform, version and parent: its first few cache lines.
        const char* o = reinterpret_cast<const char*>(&list[i + 4]->Object());
        for (size_t line = 0; line < sizeof(SceneObject); line += 64) __builtin_prefetch(o + line);
    }
}

// The whole of a physics component (its fields and what was given to Box2D of them).
template <class T>
void PrefetchComponent(const T* c) {
    const char* p = reinterpret_cast<const char*>(c);
    for (size_t line = 0; line < sizeof(T); line += 64) __builtin_prefetch(p + line);
}

// Counts the ancestors: a root has depth 0. Sorting bodies by it puts parents ahead of their
// children.
int Depth(const SceneObject& o) {
    int d = 0;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) ++d;
    return d;
}

// What bodies need of their parent, worked out once for a run of siblings: the sum of the
// transform versions of the parent and its ancestors (any change to one of them changes the sum),
// and, when asked, the parent's matrices. Poses are computed exactly as Transform::Position() and
// Transform::Rotation() compute them.
struct ParentCache {
    const SceneObject* parent = nullptr;
    bool valid = false;
    uint64_t versions = 0;
    bool haveMatrices = false, haveInverse = false;
    bool translationOnly = false;  // the parent's matrix only moves: no turn, no scale
    bool noTurn = false;
    glm::mat4 m{1.0f}, mInv{1.0f};
    glm::quat r{1.0f, 0.0f, 0.0f, 0.0f}, rInv{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 s{1.0f};

    void Use(const SceneObject* p) {
        // Siblings in a row find the same parent and skip the walk to the root. For another parent
        // the matrices are only marked stale and are worked out when Read or Inverse needs them.
        if (valid && p == parent) return;
        parent = p;
        valid = true;
        haveMatrices = haveInverse = false;
        versions = 0;
        for (const SceneObject* a = p; a; a = a->Parent()) versions += a->GetTransform().Version();
    }
    void Invalidate() { valid = false; }
    void Matrices() {
        if (haveMatrices || !parent) return;
        const Transform& pt = parent->GetTransform();
        m = pt.LocalToWorld();
        r = pt.Rotation();
        s = pt.LossyScale();
        haveMatrices = true;
    }
    void Inverse() {
        Matrices();
        if (haveInverse || !parent) return;
        mInv = glm::inverse(m);
        rInv = glm::inverse(r);
        // Both tests are exact. They let WriteBack skip the inverse for a parent without turn or
        // with a pure shift, which also avoids the rounding of a matrix product.
        noTurn = r == glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        translationOnly = glm::mat3(m) == glm::mat3(1.0f);
        haveInverse = true;
    }
    // The object's world pose and scale; Use(o.Parent()) first.
    void Read(const SceneObject& o, glm::vec3& pos, glm::quat& rot, glm::vec3& scale) {
        const Transform& t = o.GetTransform();
        // Without a parent the local values already are the world values.
        if (!parent) {
            pos = t.LocalPosition();
            rot = t.LocalRotation();
            scale = t.LocalScale();
            return;
        }
        Matrices();
        pos = glm::vec3(m * glm::vec4(t.LocalPosition(), 1.0f));
        rot = r * t.LocalRotation();
        scale = s * t.LocalScale();
    }
};

// The turn by an angle a about z as a quaternion, from cos a and sin a (a in (-180, 180] degrees):
// cos(a/2) = sqrt((1 + cos a) / 2) and sin(a/2) = sqrt((1 - cos a) / 2) with the sign of sin a.
glm::quat TurnAboutZ(float c, float s) {
    // For 90 degrees, c = 0 and s = 1 give w = 0.7071 and z = 1 / 1.4142 = 0.7071. Near 180
    // degrees w goes to 0 and cannot divide, so z comes from the cosine with the sign of s. The
    // max calls keep rounding from putting a negative number under the root.
    const float w = std::sqrt(std::max(0.0f, 0.5f * (1.0f + c)));
    const float z = w > 0.01f ? s / (2.0f * w) : std::copysign(std::sqrt(std::max(0.0f, 0.5f * (1.0f - c))), s);
    return glm::quat(w, 0.0f, 0.0f, z);
}

}  // namespace

// Box2D's callbacks: layer filtering and trigger overlaps. Nothing here calls game code.
class Physics2DWorld::Callbacks : public b2ContactFilter, public b2ContactListener {
public:
    explicit Callbacks(Physics2DWorld& w) : w_(w) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        // Triggers pass through this filter too, so two layers that ignore each other give no
        // trigger events either. The layers are read from the objects at the time of the call.
        const Collider2D* ca = ColliderOf(a);
        const Collider2D* cb = ColliderOf(b);
        if (!ca || !cb) return true;
        return w_.settings_.Collides(ca->Object().Layer(), cb->Object().Layer());
    }
    void BeginContact(b2Contact* contact) override {
        // Box2D calls this in the middle of a step, while its world is locked and bodies or
        // fixtures may not be made or destroyed. The overlap is therefore only counted and queued.
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        if (a->IsSensor() || b->IsSensor()) w_.BeginOverlap(ColliderOf(a), ColliderOf(b));
    }
    void EndContact(b2Contact* contact) override {
        // Box2D also calls this when a touching fixture or its body is destroyed, so the colliders
        // named in the user data must still be alive at that moment.
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        if (a->IsSensor() || b->IsSensor()) w_.EndOverlap(ColliderOf(a), ColliderOf(b));
    }

private:
    Physics2DWorld& w_;
};

Physics2DWorld::Physics2DWorld(Scene& scene) : Physics2DWorld(scene, Physics2DSettings::Global()) {}

Physics2DWorld::Physics2DWorld(Scene& scene, const Physics2DSettings& settings) : scene_(scene), settings_(settings) {
    callbacks_ = std::make_unique<Callbacks>(*this);
    MakeNativeWorld();
    scene_.Clock().fixedDeltaTime = settings_.fixedStep;
}

void Physics2DWorld::MakeNativeWorld() {
    if (world_) {
        world_->SetContactListener(nullptr);
        world_->SetContactFilter(nullptr);
    }
    world_ = std::make_unique<b2World>(b2Vec2(settings_.gravity.x, settings_.gravity.y));
    world_->SetContactFilter(callbacks_.get());
    world_->SetContactListener(callbacks_.get());
    world_->SetAllowSleeping(settings_.allowSleeping);
    b2BodyDef def;
    def.type = b2_staticBody;
    ground_ = world_->CreateBody(&def);
}

bool Physics2DWorld::RestartIfEmpty() {
    auto empty = [](const auto& list) {
        for (const auto* x : list)
            if (x) return false;
        return true;
    };
    if (!empty(bodies_) || !empty(colliders_) || !empty(hinges_)) return false;
    bodies_.clear();
    colliders_.clear();
    hinges_.clear();
    bodiesHaveHoles_ = collidersHaveHoles_ = hingesHaveHoles_ = false;
    changedBodies_.clear();
    changedColliders_.clear();
    changedHinges_.clear();
    allHinges_ = true;
    massQueue_.clear();
    MarkChanged();
    bodiesBelowKnown_ = false;
    overlaps_.clear();
    enters_.clear();
    MakeNativeWorld();
    return true;
}

Physics2DWorld::~Physics2DWorld() {
    // Components that outlive the world (they should not) forget it; Box2D frees everything.
    for (Body2D* b : bodies_)
        if (b) {
            b->world_ = nullptr;
            b->body_ = nullptr;
            b->colliders_.clear();
            b->fieldsChanged_ = false;
        }
    for (Collider2D* c : colliders_)
        if (c) {
            c->world_ = nullptr;
            c->body_ = nullptr;
            c->staticBody_ = nullptr;
            c->fixtures_.clear();
            c->fieldsChanged_ = false;
        }
    for (Hinge2D* h : hinges_)
        if (h) {
            h->world_ = nullptr;
            h->joint_ = nullptr;
            h->fieldsChanged_ = false;
        }
    world_->SetContactListener(nullptr);
    world_->SetContactFilter(nullptr);
}

size_t Physics2DWorld::BodyCount() const {
    // Bodies that are registered but not yet synced have no Box2D body and are not counted.
    size_t n = 0;
    for (const Body2D* b : bodies_)
        if (b && b->body_) ++n;
    return n;
}

// The object's world rotation when the body took its angle from it.
void Physics2DWorld::SetBase(Body2D& b, const glm::quat& rot) {
    // The full rotation is kept beside its z angle so that WriteBack can turn a tilted object by
    // the angle gained since then without losing the tilt. Cosine and sine are stored to spare
    // that pass the trigonometry.
    b.baseRot_ = rot;
    b.baseAngle_ = AngleOf(rot);
    b.baseCos_ = std::cos(b.baseAngle_);
    b.baseSin_ = std::sin(b.baseAngle_);
    // A quaternion without x and y parts is a turn about z alone.
    b.baseIsTurnAboutZ_ = rot.x == 0.0f && rot.y == 0.0f;
}

// ---- registration ---------------------------------------------------------------------------------

void Physics2DWorld::Register(Body2D& b) {
    if (b.world_) return;
    b.world_ = this;
    b.index_ = static_cast<int32_t>(bodies_.size());
    bodies_.push_back(&b);
    b.Object().WatchTransforms(+1);
    MarkChanged();
    bodiesBelowKnown_ = false;
}

void Physics2DWorld::Unregister(Body2D& b) {
    if (b.world_ != this) return;
    DestroyBody(b);
    Forget(changedBodies_, b);
    if (b.index_ >= 0 && b.index_ < static_cast<int32_t>(bodies_.size()) && bodies_[b.index_] == &b) {
        bodies_[b.index_] = nullptr;
        bodiesHaveHoles_ = true;
    }
    b.index_ = -1;
    b.world_ = nullptr;
    b.Object().WatchTransforms(-1);
    MarkChanged();
    bodiesBelowKnown_ = false;
}

void Physics2DWorld::Register(Collider2D& c) {
    if (c.world_) return;
    c.world_ = this;
    c.index_ = static_cast<int32_t>(colliders_.size());
    c.order_ = nextColliderOrder_++;
    c.attachDirty_ = true;
    colliders_.push_back(&c);
    c.Object().WatchTransforms(+1);
    MarkChanged();
}

void Physics2DWorld::Unregister(Collider2D& c) {
    if (c.world_ != this) return;
    DestroyFixtures(c);
    Forget(changedColliders_, c);
    if (c.index_ >= 0 && c.index_ < static_cast<int32_t>(colliders_.size()) && colliders_[c.index_] == &c) {
        colliders_[c.index_] = nullptr;
        collidersHaveHoles_ = true;
    }
    c.index_ = -1;
    c.world_ = nullptr;
    c.Object().WatchTransforms(-1);
    MarkChanged();
}

void Physics2DWorld::Register(Hinge2D& h) {
    if (h.world_) return;
    h.world_ = this;
    h.index_ = static_cast<int32_t>(hinges_.size());
    hinges_.push_back(&h);
    NoteFieldsChanged(h);
    MarkChanged();
}

void Physics2DWorld::Unregister(Hinge2D& h) {
    if (h.world_ != this) return;
    DestroyJoint(h);
    Forget(changedHinges_, h);
    if (h.index_ >= 0 && h.index_ < static_cast<int32_t>(hinges_.size()) && hinges_[h.index_] == &h) {
        hinges_[h.index_] = nullptr;
        hingesHaveHoles_ = true;
    }
    h.index_ = -1;
    h.world_ = nullptr;
    MarkChanged();
}

template <class T>
void Physics2DWorld::Note(std::vector<T*>& changed, T& component) {
    if (component.fieldsChanged_) return;
    component.fieldsChanged_ = true;
    changed.push_back(&component);
}

template <class T>
void Physics2DWorld::Forget(std::vector<T*>& changed, T& component) {
    if (!component.fieldsChanged_) return;
    component.fieldsChanged_ = false;
    auto it = std::find(changed.begin(), changed.end(), &component);
    if (it != changed.end()) changed.erase(it);
}

// The marked components in the order of the world's list (Box2D's proxies, contacts and joints
// are made in the order of the calls that make them, so changes are given in that order).
template <class T>
void Physics2DWorld::TakeChanged(std::vector<T*>& changed, std::vector<T*>& out) {
    out.swap(changed);
    changed.clear();
    if (out.size() > 1)
        std::sort(out.begin(), out.end(), [](const T* x, const T* y) { return x->index_ < y->index_; });
    for (T* c : out) c->fieldsChanged_ = false;
}

void Physics2DWorld::NoteFieldsChanged(Body2D& b) { Note(changedBodies_, b); }
void Physics2DWorld::NoteFieldsChanged(Collider2D& c) { Note(changedColliders_, c); }
void Physics2DWorld::NoteFieldsChanged(Hinge2D& h) { Note(changedHinges_, h); }

// A NaN field never equals what Box2D was given of it: such a component stays marked and is given
// its fields again at every step, as when every component was compared.
void Physics2DWorld::KeepIfUnsettled(Body2D& b) {
    if (std::isnan(b.mass_) || std::isnan(b.linearDrag_) || std::isnan(b.angularDrag_) || std::isnan(b.gravityScale_))
        Note(changedBodies_, b);
}

void Physics2DWorld::KeepIfUnsettled(Collider2D& c) {
    const Collider2D::Params p = c.CurrentParams();
    if (!(p == p)) Note(changedColliders_, c);
}

// ---- the step ---------------------------------------------------------------------------------------

void Physics2DWorld::FixedStep(float dt) {
    // Sync comes first so that the step starts from moves and edits made since the last one.
    // Gravity and sleeping are handed over each time, so a change to settings_ takes effect at the
    // next step.
    Sync();
    world_->SetGravity(b2Vec2(settings_.gravity.x, settings_.gravity.y));
    world_->SetAllowSleeping(settings_.allowSleeping);
    world_->Step(dt, settings_.velocityIterations, settings_.positionIterations);
    ++steps_;
    // Poses are written before the triggers are dispatched, so listeners see the objects where the
    // step left them. Game code may also remove components, which must not happen while the lists
    // are being walked.
    WriteBack();
    DispatchTriggers();
}

void Physics2DWorld::Sync() {
    auto Compact = [](auto& list, bool& holes) {
        if (!holes) return;
        size_t w = 0;
        for (size_t r = 0; r < list.size(); ++r)
            if (auto* x = list[r]) {
                x->index_ = static_cast<int32_t>(w);
                list[w++] = x;
            }
        list.resize(w);
        holes = false;
    };
    Compact(bodies_, bodiesHaveHoles_);
    Compact(colliders_, collidersHaveHoles_);
    Compact(hinges_, hingesHaveHoles_);
    // Whether anything that the walks look at may have changed since the last one found everything
    // in place: a component entered or left, or a transform, parent or layer changed in the scene.
    const Scene::ChangeCounts before = scene_.Changes();
    const bool walk = changed_ || !(before == inPlace_);
    changed_ = false;
    if (walk) ++walks_;
    if (walk && (!bodiesBelowKnown_ || before.hierarchy != bodiesBelowHierarchy_)) FindBodiesBelow(before.hierarchy);
    lastSync_ = {};
    SyncBodies(walk);
    SyncColliders(walk);
    SyncHinges();
    // What the walks saw is in place as of the counts they started from: a change made during them
    // (none is expected) makes the next one walk again.
    inPlace_ = before;
}

// Which bodies have other bodies of this world below them: writing such a body back moves what
// hangs under it, and the next step must look again.
void Physics2DWorld::FindBodiesBelow(uint64_t hierarchy) {
    for (Body2D* b : bodies_) b->hasBodyBelow_ = false;
    for (Body2D* b : bodies_)
        for (const SceneObject* p = b->Object().Parent(); p; p = p->Parent())
            for (Body2D* above : p->GetAll<Body2D>())
                if (above->world_ == this) above->hasBodyBelow_ = true;
    bodiesBelowKnown_ = true;
    bodiesBelowHierarchy_ = hierarchy;
}

void Physics2DWorld::SyncBodies(bool walk) {
    if (!walk) {
        // Nothing moved and every body is made: only the marked bodies' fields can have changed.
        if (changedBodies_.empty()) return;
        TakeChanged(changedBodies_, scratchBodies_);
        for (Body2D* b : scratchBodies_) {
            ApplyBodyFields(*b, false);
            ++lastSync_.bodies;
            KeepIfUnsettled(*b);
        }
        return;
    }
    // The walk visits every body: it gives the marked ones their fields on the way (each keeps its
    // mark until it is visited).
    scratchBodies_.swap(changedBodies_);
    changedBodies_.clear();
    ParentCache cache;
    bool sorted = true;
    int previousDepth = 0;
    for (size_t i = 0; i < bodies_.size(); ++i) {
        PrefetchAhead(bodies_, i);
        Body2D* b = bodies_[i];
        const SceneObject& o = b->Object();
        const Transform& t = o.GetTransform();
        const SceneObject* parent = o.Parent();
        cache.Use(parent);
        // Moved by something else: its own transform or one above it changed since the last write.
        const bool moved =
            t.Version() != b->writtenVersion_ || parent != b->parent_ || cache.versions != b->ancestorVersions_;
        glm::vec3 pos(0.0f);
        glm::quat rot(1.0f, 0.0f, 0.0f, 0.0f);
        if (moved || !b->body_) {
            glm::vec3 scale;
            cache.Read(o, pos, rot, scale);
            if (scale != b->lossyScale_) {
                b->lossyScale_ = scale;
                ReshapeDependants(*b);
            }
            if (parent != b->parent_) {
                b->parent_ = parent;
                b->depth_ = Depth(o);
            }
            b->writtenVersion_ = t.Version();
            b->ancestorVersions_ = cache.versions;
        }
        if (b->depth_ < previousDepth) sorted = false;
        previousDepth = b->depth_;

        if (!b->body_) {
            b->fieldsChanged_ = false;
            CreateBody(*b, pos, rot);
            ++lastSync_.bodies;
            KeepIfUnsettled(*b);
            continue;
        }
        bool changed = false;
        if (b->fieldsChanged_) {
            b->fieldsChanged_ = false;
            changed = ApplyBodyFields(*b, true);
            ++lastSync_.bodies;
            KeepIfUnsettled(*b);
        }
        b2Body* body = b->body_;
        if (moved && Finite(pos) && Finite(rot)) {
            // The body follows its object. A turned object gives the body a new angle; otherwise
            // the body keeps its own.
            float angle = body->GetAngle();
            if (rot != b->writtenRot_) {
                SetBase(*b, rot);
                angle = b->baseAngle_;
            }
            body->SetTransform(b2Vec2(pos.x, pos.y), angle);
            b->writtenPos_ = pos;
            b->writtenRot_ = rot;
            changed = true;
        }
        if (changed && body->GetType() != b2_staticBody) body->SetAwake(true);
    }
    if (!sorted) {
        std::stable_sort(bodies_.begin(), bodies_.end(), [](Body2D* x, Body2D* y) { return x->depth_ < y->depth_; });
        for (size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->index_ = static_cast<int32_t>(i);
    }
}

// Gives Box2D the fields that changed since they were last given. With `moreToCome` the caller
// still moves the body and wakes it; otherwise a change wakes it here. True when a field changed.
bool Physics2DWorld::ApplyBodyFields(Body2D& bodyRef, bool moreToCome) {
    Body2D* b = &bodyRef;
    b2Body* body = b->body_;
    assert(body && "a body without its Box2D body is made by a walk");
    bool changed = false;
    if (b->bodyType_ != b->appliedType_) {
        body->SetType(b->bodyType_ == BodyType2D::Static      ? b2_staticBody
                      : b->bodyType_ == BodyType2D::Kinematic ? b2_kinematicBody
                                                             : b2_dynamicBody);
        b->appliedType_ = b->bodyType_;
        MarkMassDirty(*b);
        changed = true;
    }
    if (b->linearDrag_ != b->appliedLinearDrag_) {
        body->SetLinearDamping(b->linearDrag_);
        b->appliedLinearDrag_ = b->linearDrag_;
        changed = true;
    }
    if (b->angularDrag_ != b->appliedAngularDrag_) {
        body->SetAngularDamping(b->angularDrag_);
        b->appliedAngularDrag_ = b->angularDrag_;
        changed = true;
    }
    if (b->gravityScale_ != b->appliedGravityScale_) {
        body->SetGravityScale(b->gravityScale_);
        b->appliedGravityScale_ = b->gravityScale_;
        changed = true;
    }
    if (b->fixedRotation_ != b->appliedFixedRotation_) {
        body->SetFixedRotation(b->fixedRotation_);
        b->appliedFixedRotation_ = b->fixedRotation_;
        MarkMassDirty(*b);
        changed = true;
    }
    if (b->mass_ != b->appliedMass_) MarkMassDirty(*b);
    if (b->simulated_ != b->appliedSimulated_) {
        body->SetEnabled(b->simulated_);
        b->appliedSimulated_ = b->simulated_;
        changed = true;
    }
    if (!moreToCome && changed && body->GetType() != b2_staticBody) body->SetAwake(true);
    return changed;
}

void Physics2DWorld::CreateBody(Body2D& b, const glm::vec3& pos, const glm::quat& rot) {
    b2BodyDef def;
    def.type = b.bodyType_ == BodyType2D::Static      ? b2_staticBody
               : b.bodyType_ == BodyType2D::Kinematic ? b2_kinematicBody
                                                     : b2_dynamicBody;
    const glm::vec3 p = Finite(pos) ? pos : glm::vec3(0.0f);
    const glm::quat r = Finite(rot) ? rot : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const float angle = AngleOf(r);
    def.position.Set(p.x, p.y);
    def.angle = angle;
    def.linearVelocity.Set(b.pendingVelocity_.x, b.pendingVelocity_.y);
    def.angularVelocity = glm::radians(b.pendingAngularVelocity_);
    def.linearDamping = b.linearDrag_;
    def.angularDamping = b.angularDrag_;
    def.gravityScale = b.gravityScale_;
    def.fixedRotation = b.fixedRotation_;
    def.enabled = b.simulated_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
    b.body_ = world_->CreateBody(&def);
    SetBase(b, r);
    b.writtenPos_ = pos;
    b.writtenRot_ = rot;
    b.appliedType_ = b.bodyType_;
    b.appliedLinearDrag_ = b.linearDrag_;
    b.appliedAngularDrag_ = b.angularDrag_;
    b.appliedGravityScale_ = b.gravityScale_;
    b.appliedFixedRotation_ = b.fixedRotation_;
    b.appliedSimulated_ = b.simulated_;
    b.massDirty_ = false;
    MarkMassDirty(b);
    allHinges_ = true;
    // Colliders at or below this body that belong to a body further up (or to none) move here.
    for (Collider2D* c : b.Object().FindAllInTree<Collider2D>(true)) c->attachDirty_ = true;
}

void Physics2DWorld::DestroyBody(Body2D& b) {
    if (!b.body_) return;
    // Box2D frees fixtures and joints together with their body, so the components drop their
    // pointers before that happens.
    for (Collider2D* c : b.colliders_) {
        c->fixtures_.clear();
        c->body_ = nullptr;
        c->attachDirty_ = true;
    }
    b.colliders_.clear();
    for (b2JointEdge* e = b.body_->GetJointList(); e; e = e->next) {
        if (auto* h = reinterpret_cast<Hinge2D*>(e->joint->GetUserData().pointer)) {
            h->joint_ = nullptr;
            h->applied_ = {};
        }
    }
    // Read before the body is freed; CreateBody starts from these values.
    b.pendingVelocity_ = {b.body_->GetLinearVelocity().x, b.body_->GetLinearVelocity().y};
    b.pendingAngularVelocity_ = glm::degrees(b.body_->GetAngularVelocity());
    world_->DestroyBody(b.body_);
    b.body_ = nullptr;
    // Colliders below the body look for the next body up.
    for (Collider2D* c : b.Object().FindAllInTree<Collider2D>(true)) c->attachDirty_ = true;
}

void Physics2DWorld::UpdateMass(Body2D& b) {
    b.massDirty_ = false;
    b.appliedMass_ = b.mass_;
    if (!b.body_ || b.body_->GetType() != b2_dynamicBody) return;
    // Shapes give the centre and the spread of the mass; `mass` gives the amount.
    float shapeMass = 0.0f, shapeI = 0.0f;
    b2Vec2 weighted(0.0f, 0.0f);
    for (b2Fixture* f = b.body_->GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor()) continue;
        b2MassData md;
        f->GetShape()->ComputeMass(&md, 1.0f);
        shapeMass += md.mass;
        weighted += md.mass * md.center;
        shapeI += md.I;
    }
    const float mass = std::max(b.mass_, 1e-4f);
    b2MassData data;
    data.mass = mass;
    if (shapeMass > 0.0f) {
        data.center = (1.0f / shapeMass) * weighted;
        const float iCentre = shapeI - shapeMass * b2Dot(data.center, data.center);
        data.I = iCentre * (mass / shapeMass) + mass * b2Dot(data.center, data.center);
    } else {
        // No solid shape: a disc of radius 0.5 about the origin.
        data.center.SetZero();
        data.I = 0.125f * mass;
    }
    b.body_->SetMassData(&data);
}

// Colliders and hinges whose shapes or anchors follow this body's scale are made again.
void Physics2DWorld::ReshapeDependants(Body2D& b) {
    allHinges_ = true;
    for (Collider2D* c : b.colliders_) c->reshape_ = true;
    if (b.body_)
        for (b2JointEdge* e = b.body_->GetJointList(); e; e = e->next)
            if (auto* h = reinterpret_cast<Hinge2D*>(e->joint->GetUserData().pointer)) h->reshape_ = true;
}

// ---- colliders -----------------------------------------------------------------------------------------

Body2D* Physics2DWorld::FindOwningBody(const Collider2D& c) const {
    // The walk starts at the collider's own object, so the first match is the nearest. A Body2D
    // that is not in this world, or has no Box2D body, is passed over.
    for (const SceneObject* o = &c.Object(); o; o = o->Parent())
        if (Body2D* b = o->Get<Body2D>())
            if (b->world_ == this && b->body_) return b;
    return nullptr;
}

bool Physics2DWorld::ChainHolds(const Collider2D& c) const {
    // Walks up the parents beside the stored chain. After the last link it must stand on the
    // body's object, or past the root for a static collider; a changed parent anywhere on the way
    // makes it fail.
    const SceneObject* o = &c.Object();
    for (size_t i = 0; i < c.chain_.size(); ++i) {
        if (o != c.chain_[i]) return false;
        o = o->Parent();
    }
    if (c.body_) return o == &c.body_->Object();
    return o == nullptr;
}

uint64_t Physics2DWorld::ChainVersions(const Collider2D& c) const {
    // The body's own object is not part of the chain, so moving the body does not change this sum
    // and its colliders are not rebuilt. A collider on the body's object has an empty chain and a
    // sum of 0.
    uint64_t sum = 0;
    for (size_t i = 0; i < c.chain_.size(); ++i) sum += c.chain_[i]->GetTransform().Version();
    return sum;
}

void Physics2DWorld::SyncColliders(bool walk) {
    if (!walk) {
        // Without a walk nothing moved, changed parent or layer and no body came, went or changed
        // scale: the chain to the body, its versions, the static pose and the layer are as they
        // were, every collider has its fixtures (or cannot have any), and only the marked
        // colliders' fields can differ from what their fixtures were made from.
        if (!changedColliders_.empty()) {
            TakeChanged(changedColliders_, scratchColliders_);
            for (Collider2D* c : scratchColliders_) {
                const bool rebuild = c->reshape_ || (c->fixtures_.empty() && !c->unbuildable_) ||
                                     !(c->CurrentParams() == c->applied_);
                if (rebuild) {
                    Body2D* owner = c->body_;
                    DestroyFixtures(*c);
                    c->body_ = owner;
                    BuildFixtures(*c);
                }
                ++lastSync_.colliders;
                KeepIfUnsettled(*c);
            }
        }
        UpdateQueuedMasses();
        return;
    }
    // The walk looks at every collider: the marks are taken with it.
    for (Collider2D* c : changedColliders_) c->fieldsChanged_ = false;
    changedColliders_.clear();
    for (size_t i = 0; i < colliders_.size(); ++i) {
        PrefetchAhead(colliders_, i);
        Collider2D* c = colliders_[i];
        bool rebuild = c->reshape_ || (c->fixtures_.empty() && !c->unbuildable_);
        Body2D* owner = c->body_;
        ++lastSync_.colliders;
        if (!c->attachDirty_ && owner) {
            // The usual case: walk up to the body once, checking the chain and summing versions.
            const SceneObject* o = &c->Object();
            uint64_t versions = 0;
            bool holds = true;
            for (size_t i = 0; i < c->chain_.size(); ++i) {
                if (o != c->chain_[i]) {
                    holds = false;
                    break;
                }
                versions += o->GetTransform().Version();
                o = o->Parent();
            }
            if (!holds || o != &owner->Object()) c->attachDirty_ = true;
            else if (versions != c->appliedVersions_) rebuild = true;
        } else if (!c->attachDirty_ && !ChainHolds(*c)) {
            c->attachDirty_ = true;
        }
        if (c->attachDirty_) {
            owner = FindOwningBody(*c);
            c->attachDirty_ = false;
            if (owner != c->body_ || !ChainHolds(*c)) rebuild = true;
        }
        if (!rebuild && !(c->CurrentParams() == c->applied_)) rebuild = true;
        if (!rebuild && !owner && c->staticBody_) {
            const Transform& t = c->Object().GetTransform();
            const glm::vec3 pos = t.Position();
            const glm::quat rot = t.Rotation();
            if (t.LossyScale() != c->appliedScale_) {
                rebuild = true;
            } else if ((pos != c->staticPos_ || rot != c->staticRot_) && Finite(pos) && Finite(rot)) {
                c->staticBody_->SetTransform(b2Vec2(pos.x, pos.y), AngleOf(rot));
                c->staticPos_ = pos;
                c->staticRot_ = rot;
            }
        }
        if (rebuild) {
            DestroyFixtures(*c);
            c->body_ = owner;
            BuildFixtures(*c);
        }
        const int layer = c->Object().Layer();
        if (layer != c->appliedLayer_) {
            for (b2Fixture* f : c->fixtures_) f->Refilter();
            c->appliedLayer_ = layer;
        }
        KeepIfUnsettled(*c);
    }
    UpdateQueuedMasses();
}

void Physics2DWorld::UpdateQueuedMasses() {
    if (!massQueue_.empty()) {
        std::vector<Handle<Body2D>> queue;
        queue.swap(massQueue_);
        for (const Handle<Body2D>& h : queue)
            if (Body2D* b = h.Get()) UpdateMass(*b);
    }
}

void Physics2DWorld::MarkMassDirty(Body2D& b) {
    // The flag keeps a body from being queued twice; UpdateMass clears it.
    if (b.massDirty_) return;
    b.massDirty_ = true;
    massQueue_.emplace_back(&b);
}

void Physics2DWorld::DestroyFixtures(Collider2D& c) {
    if (c.body_) {
        // Without a Box2D body there is nothing to remove the fixtures from, as they were freed
        // with it.
        if (b2Body* body = c.body_->body_)
            for (b2Fixture* f : c.fixtures_) body->DestroyFixture(f);
        auto& list = c.body_->colliders_;
        list.erase(std::remove(list.begin(), list.end(), &c), list.end());
        MarkMassDirty(*c.body_);
    }
    // The collider's own static body takes its fixtures with it, so they are not removed one by
    // one.
    if (c.staticBody_) world_->DestroyBody(c.staticBody_);
    c.fixtures_.clear();
    c.body_ = nullptr;
    c.staticBody_ = nullptr;
}

void Physics2DWorld::BuildFixtures(Collider2D& c) {
    const SceneObject& o = c.Object();
    const Transform& t = o.GetTransform();
    const glm::mat4 world = t.LocalToWorld();
    b2Body* target = nullptr;
    glm::vec3 framePos;
    float frameAngle;
    c.chain_.clear();
    if (c.body_) {
        target = c.body_->body_;
        framePos = glm::vec3(target->GetPosition().x, target->GetPosition().y, c.body_->writtenPos_.z);
        frameAngle = target->GetAngle();
        for (const SceneObject* p = &o; p && p != &c.body_->Object(); p = p->Parent()) c.chain_.push_back(p);
        c.appliedVersions_ = ChainVersions(c);
        c.appliedScale_ = c.body_->lossyScale_;
    } else {
        const glm::vec3 pos = t.Position();
        const glm::quat rot = t.Rotation();
        framePos = Finite(pos) ? pos : glm::vec3(0.0f);
        frameAngle = Finite(rot) ? AngleOf(rot) : 0.0f;
        b2BodyDef def;
        def.type = b2_staticBody;
        def.position.Set(framePos.x, framePos.y);
        def.angle = frameAngle;
        c.staticBody_ = world_->CreateBody(&def);
        target = c.staticBody_;
        c.staticPos_ = pos;
        c.staticRot_ = rot;
        for (const SceneObject* p = &o; p; p = p->Parent()) c.chain_.push_back(p);
        c.appliedScale_ = t.LossyScale();
    }
    c.applied_ = c.CurrentParams();
    c.appliedLayer_ = o.Layer();
    c.reshape_ = false;
    c.unbuildable_ = false;

    // The collider's local space seen from the body's frame (position and turn, no scale).
    const glm::mat4 frame = glm::rotate(glm::translate(glm::mat4(1.0f), framePos), frameAngle, glm::vec3(0, 0, 1));
    const glm::mat4 rel = glm::inverse(frame) * world;
    c.zOffset_ = rel[3].z;
    const glm::vec2 col0(rel[0]), col1(rel[1]), origin(rel[3]);
    const float sx = std::max(glm::length(col0), 1e-6f), sy = std::max(glm::length(col1), 1e-6f);
    const glm::vec2 ux = col0 / sx, uy = col1 / sy;
    const glm::vec2 centre = origin + col0 * c.offset_.x + col1 * c.offset_.y;
    const float axisAngle = std::atan2(ux.y, ux.x);
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(axisAngle)) {
        c.unbuildable_ = true;  // tried again when something about it changes
        return;
    }

    b2FixtureDef fd;
    fd.density = c.isTrigger_ ? 0.0f : 1.0f;
    fd.friction = c.friction_;
    fd.restitution = c.bounciness_;
    fd.isSensor = c.isTrigger_;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    auto addCircle = [&](glm::vec2 p, float r) {
        b2CircleShape s;
        s.m_p.Set(p.x, p.y);
        s.m_radius = std::max(r, MIN_EXTENT);
        fd.shape = &s;
        c.fixtures_.push_back(target->CreateFixture(&fd));
    };
    auto addBox = [&](glm::vec2 p, glm::vec2 ax, glm::vec2 ay, float hx, float hy) {
        hx = std::max(hx, MIN_EXTENT);
        hy = std::max(hy, MIN_EXTENT);
        b2PolygonShape s;
        if (std::abs(glm::dot(ax, ay)) < 1e-3f) {
            s.SetAsBox(hx, hy, b2Vec2(p.x, p.y), std::atan2(ax.y, ax.x));
        } else {
            // Sheared by a rotated, unevenly scaled parent: the corners as they are.
            const glm::vec2 ex = ax * hx, ey = ay * hy;
            const glm::vec2 corners[4] = {p - ex - ey, p + ex - ey, p + ex + ey, p - ex + ey};
            b2Vec2 pts[4];
            for (int i = 0; i < 4; ++i) pts[i].Set(corners[i].x, corners[i].y);
            const float area = std::abs(ex.x * ey.y - ex.y * ey.x) * 4.0f;
            if (area > 1e-6f) s.Set(pts, 4);
            else s.SetAsBox(hx, hy, b2Vec2(p.x, p.y), std::atan2(ax.y, ax.x));
        }
        fd.shape = &s;
        c.fixtures_.push_back(target->CreateFixture(&fd));
    };

    switch (c.shape_) {
        case ColliderShape2D::Circle:
            addCircle(centre, c.radius_ * std::max(sx, sy));
            break;
        case ColliderShape2D::Box:
            addBox(centre, ux, uy, 0.5f * c.size_.x * sx, 0.5f * c.size_.y * sy);
            break;
        case ColliderShape2D::Capsule: {
            const float w = c.size_.x * sx, h = c.size_.y * sy;
            const bool vertical = c.direction_ == CapsuleDirection2D::Vertical;
            const float r = 0.5f * (vertical ? w : h);
            const float half = 0.5f * (vertical ? h : w) - r;
            const glm::vec2 axis = vertical ? uy : ux;
            if (half <= MIN_EXTENT) {
                addCircle(centre, r);
            } else {
                addCircle(centre + axis * half, r);
                addCircle(centre - axis * half, r);
                if (vertical) addBox(centre, ux, uy, r, half);
                else addBox(centre, ux, uy, half, r);
            }
            break;
        }
    }
    if (c.body_) {
        c.body_->colliders_.push_back(&c);
        MarkMassDirty(*c.body_);
    }
}

// ---- hinges --------------------------------------------------------------------------------------------

void Physics2DWorld::SyncHinges() {
    if (allHinges_) {
        // A body was made or rescaled, or the world started over: every hinge is compared.
        allHinges_ = false;
        for (Hinge2D* h : changedHinges_) h->fieldsChanged_ = false;
        changedHinges_.clear();
        for (size_t i = 0; i < hinges_.size(); ++i) {
            if (i + 8 < hinges_.size()) PrefetchComponent(hinges_[i + 8]);
            SyncHinge(*hinges_[i]);
        }
        return;
    }
    if (changedHinges_.empty()) return;
    TakeChanged(changedHinges_, scratchHinges_);
    for (Hinge2D* h : scratchHinges_) SyncHinge(*h);
}

void Physics2DWorld::SyncHinge(Hinge2D& hinge) {
    Hinge2D* h = &hinge;
    ++lastSync_.hinges;
    if (h->joint_ && !h->reshape_) {
        // The usual case: the joint stands; rebuild only when a field or the connected body changed.
        const Hinge2D::Key& k = h->applied_;
        if (std::memcmp(&h->connectedBody_, &h->appliedHandle_, sizeof(Handle<Body2D>)) == 0 &&
            h->anchor_ == k.anchor && h->connectedAnchor_ == k.connectedAnchor && h->autoAnchor_ == k.autoAnchor &&
            h->enableCollision_ == k.enableCollision && h->useLimits_ == k.useLimits &&
            h->lowerAngle_ == k.lowerAngle && h->upperAngle_ == k.upperAngle)
            return;
    }
    Body2D* own = h->AttachedBody();
    b2Body* a = own && own->world_ == this ? own->body_ : nullptr;
    Body2D* connected = h->connectedBody_.Get();
    b2Body* b = nullptr;
    if (connected) b = connected->world_ == this ? connected->body_ : nullptr;
    else if (!h->connectedBody_.WasSet()) b = ground_;
    if (connected == own) b = nullptr;
    if (!a || !b) {
        if (h->joint_) DestroyJoint(*h);
        return;
    }
    Hinge2D::Key key;
    key.a = a;
    key.b = b;
    key.anchor = h->anchor_;
    key.connectedAnchor = h->connectedAnchor_;
    key.autoAnchor = h->autoAnchor_;
    key.enableCollision = h->enableCollision_;
    key.useLimits = h->useLimits_;
    key.lowerAngle = h->lowerAngle_;
    key.upperAngle = h->upperAngle_;
    key.scaleA = own->lossyScale_;
    key.scaleB = connected ? connected->lossyScale_ : glm::vec3(1.0f);
    if (h->joint_ && key == h->applied_ && !h->reshape_) {
        h->appliedHandle_ = h->connectedBody_;
        return;
    }
    if (h->joint_) DestroyJoint(*h);
    BuildJoint(*h, own, connected, a, b, key);
    h->appliedHandle_ = h->connectedBody_;
    h->reshape_ = false;
    // A joint that could not be made (its anchors are not finite) or whose key holds a NaN (it
    // never equals itself) is tried again at every step, as when every hinge was compared.
    if (!h->joint_ || !(h->applied_ == h->applied_)) Note(changedHinges_, *h);
}

void Physics2DWorld::BuildJoint(Hinge2D& h, Body2D* own, Body2D* connected, b2Body* a, b2Body* b,
                                const Hinge2D::Key& keyIn) {
    Hinge2D::Key key = keyIn;
    const glm::vec3 worldA = own->Object().GetTransform().TransformPoint(glm::vec3(h.anchor_, 0.0f));
    if (h.autoAnchor_) {
        h.connectedAnchor_ = connected ? glm::vec2(connected->Object().GetTransform().InverseTransformPoint(worldA))
                                      : glm::vec2(worldA);
        key.connectedAnchor = h.connectedAnchor_;
    }
    const glm::vec3 worldB = connected
                                 ? connected->Object().GetTransform().TransformPoint(glm::vec3(h.connectedAnchor_, 0.0f))
                                 : glm::vec3(h.connectedAnchor_, 0.0f);
    if (!Finite(worldA) || !Finite(worldB)) return;
    b2RevoluteJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = a->GetLocalPoint(b2Vec2(worldA.x, worldA.y));
    def.localAnchorB = b->GetLocalPoint(b2Vec2(worldB.x, worldB.y));
    def.referenceAngle = b->GetAngle() - a->GetAngle();
    def.enableLimit = h.useLimits_;
    def.lowerAngle = glm::radians(std::min(h.lowerAngle_, h.upperAngle_));
    def.upperAngle = glm::radians(std::max(h.lowerAngle_, h.upperAngle_));
    def.collideConnected = h.enableCollision_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&h);
    h.joint_ = world_->CreateJoint(&def);
    h.applied_ = key;
    a->SetAwake(true);
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
}

void Physics2DWorld::DestroyJoint(Hinge2D& h) {
    if (h.joint_) world_->DestroyJoint(h.joint_);
    h.joint_ = nullptr;
    h.applied_ = {};
}

// ---- write-back ---------------------------------------------------------------------------------------

void Physics2DWorld::WriteBack() {
    // Every body and collider is in place as of the last sync, unless something changed since.
    const bool wasInPlace = !changed_ && scene_.Changes() == inPlace_;
    bool movedBodiesBelow = false;
    ParentCache cache;
    for (size_t i = 0; i < bodies_.size(); ++i) {
        PrefetchAhead(bodies_, i);
        if (i + 4 < bodies_.size() && bodies_[i + 4]->body_) __builtin_prefetch(bodies_[i + 4]->body_);
        Body2D* b = bodies_[i];
        b2Body* body = b->body_;
        if (!body || !body->IsEnabled() || !body->IsAwake() || body->GetType() == b2_staticBody) continue;
        const b2Transform& xf = body->GetTransform();
        if (!std::isfinite(xf.p.x) || !std::isfinite(xf.p.y) || !std::isfinite(xf.q.c) || !std::isfinite(xf.q.s))
            continue;
        const glm::vec3 world(xf.p.x, xf.p.y, b->writtenPos_.z);
        glm::quat worldRot;
        if (b->baseIsTurnAboutZ_) {
            // The object carries no tilt: its world rotation is the body's turn.
            worldRot = TurnAboutZ(xf.q.c, xf.q.s);
        } else {
            // The turn since the base angle, rot(angle) * rot(-base), applied to the base rotation.
            const float c = xf.q.c * b->baseCos_ + xf.q.s * b->baseSin_;
            const float s = xf.q.s * b->baseCos_ - xf.q.c * b->baseSin_;
            worldRot = TurnAboutZ(c, s) * b->baseRot_;
        }
        SceneObject& o = b->Object();
        Transform& t = o.GetTransform();
        const SceneObject* parent = o.Parent();
        cache.Use(parent);
        if (!parent) {
            t.SetLocalPosition(world);
            t.SetLocalRotation(worldRot);
        } else {
            cache.Inverse();
            t.SetLocalPosition(cache.translationOnly ? world - glm::vec3(cache.m[3])
                                                     : glm::vec3(cache.mInv * glm::vec4(world, 1.0f)));
            t.SetLocalRotation(cache.noTurn ? worldRot : cache.rInv * worldRot);
        }
        b->writtenPos_ = world;
        b->writtenRot_ = worldRot;
        b->writtenVersion_ = t.Version();
        b->ancestorVersions_ = cache.versions;
        movedBodiesBelow = movedBodiesBelow || b->hasBodyBelow_;
        // What was worked out for a parent is stale once an object at or above it moved.
        if (cache.parent && o.ChildCount() > 0 && (cache.parent == &o || cache.parent->IsDescendantOf(&o)))
            cache.Invalidate();
    }
    // The poses written are the bodies' own and each body noted its versions: unless a written
    // body carries other bodies, the next step needs no walk for them.
    if (wasInPlace && !movedBodiesBelow) inPlace_ = scene_.Changes();
}

// ---- triggers ------------------------------------------------------------------------------------------

void Physics2DWorld::BeginOverlap(Collider2D* a, Collider2D* b) {
    if (!a || !b) return;
    PairKey key{std::min(a->Id(), b->Id()), std::max(a->Id(), b->Id())};
    if (++overlaps_[key] != 1) return;
    Collider2D* trigger = a;
    Collider2D* other = b;
    if (!a->isTrigger_ || (b->isTrigger_ && b->order_ < a->order_)) std::swap(trigger, other);
    enters_.push_back(Enter{trigger, other, key});
}

void Physics2DWorld::EndOverlap(Collider2D* a, Collider2D* b) {
    if (!a || !b) return;
    PairKey key{std::min(a->Id(), b->Id()), std::max(a->Id(), b->Id())};
    auto it = overlaps_.find(key);
    // An overlap that is not on record has nothing to count down.
    if (it == overlaps_.end()) return;
    if (--it->second <= 0) overlaps_.erase(it);
}

int Physics2DWorld::AddTriggerEnterListener(TriggerCallback callback) {
    const int id = nextListenerId_++;
    triggerListeners_.emplace_back(id, std::move(callback));
    return id;
}

void Physics2DWorld::RemoveTriggerEnterListener(int id) {
    triggerListeners_.erase(std::remove_if(triggerListeners_.begin(), triggerListeners_.end(),
                                           [id](const auto& p) { return p.first == id; }),
                            triggerListeners_.end());
}

void Physics2DWorld::DispatchTriggers() {
    if (enters_.empty()) return;
    std::vector<Enter> events;
    // The queue is emptied before game code runs; events that come in meanwhile wait for the next
    // dispatch.
    events.swap(enters_);
    std::set<PairKey> done;
    for (const Enter& e : events) {
        // A pair that entered more than once since the last dispatch is reported once.
        if (!done.insert(e.key).second) continue;
        // Asked again before each call, because any listener may destroy or disable one of the
        // colliders. A pair that has already separated is dropped as well.
        auto live = [&] {
            Collider2D* t = e.trigger.Get();
            Collider2D* o = e.other.Get();
            return t && o && t->IsActiveAndEnabled() && o->IsActiveAndEnabled() && overlaps_.count(e.key);
        };
        if (!live()) continue;
        // Listeners on both colliders' objects and on their bodies' objects, each object once.
        struct Target {
            Handle<Component> listener;
            Handle<Collider2D> other;
        };
        std::vector<Target> targets;
        std::vector<const SceneObject*> seen;
        auto collect = [&](Collider2D& side, Collider2D& other) {
            const SceneObject* objects[2] = {&side.Object(), side.body_ ? &side.body_->Object() : nullptr};
            for (const SceneObject* obj : objects) {
                if (!obj || std::find(seen.begin(), seen.end(), obj) != seen.end()) continue;
                seen.push_back(obj);
                // A listener interface cannot be held by a component handle, so it is cast to its
                // component; one that is no component is left out.
                for (TriggerListener2D* l : obj->GetAll<TriggerListener2D>())
                    if (auto* comp = dynamic_cast<Component*>(l)) targets.push_back({comp, &other});
            }
        };
        collect(*e.trigger.Get(), *e.other.Get());
        // Each side is gathered by itself: objects seen for the trigger do not hold back those of
        // the other collider.
        seen.clear();
        collect(*e.other.Get(), *e.trigger.Get());
        for (const Target& target : targets) {
            if (!live()) break;
            // Targets were gathered before the first call, and an earlier listener may have
            // removed this one since.
            Component* comp = target.listener.Get();
            Collider2D* other = target.other.Get();
            if (!comp || !other || !comp->IsActiveAndEnabled()) continue;
            if (auto* l = dynamic_cast<TriggerListener2D*>(comp)) l->OnTriggerEnter2D(*other);
        }
        // Works on a copy, so a callback may add or remove listeners. One removed during this loop
        // is still called for the current event.
        const auto listeners = triggerListeners_;
        for (const auto& [id, callback] : listeners) {
            if (!live()) break;
            callback(*e.trigger.Get(), *e.other.Get());
        }
    }
}

// ---- queries -------------------------------------------------------------------------------------------

namespace {

bool OnMask(const Collider2D& c, uint32_t mask) {
    const int layer = c.Object().Layer();
    // Bit n of the mask stands for layer n, so mask 5 lets layers 0 and 2 through. A layer outside
    // 0 to 31 matches no mask.
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

}  // namespace

float Physics2DWorld::ColliderZ(const Collider2D& c) {
    // The collider's own distance in z is added to its body's: a body at z = 2 and an offset of
    // 0.5 give 2.5.
    return (c.body_ ? c.body_->writtenPos_.z : c.staticPos_.z) + c.zOffset_;
}

RayHit2D Physics2DWorld::GetRayIntersection(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                            uint32_t layerMask, bool hitTriggers) {
    Sync();
    RayHit2D best;
    const float len = glm::length(direction);
    if (layerMask == 0 || !(maxDistance > 0.0f) || !(len > 1e-12f) || !Finite(origin)) return best;
    const glm::vec3 d = direction / len;
    if (std::isinf(maxDistance)) maxDistance = 1e9f;
    uint64_t bestOrder = 0;
    auto consider = [&](Collider2D* c, float t, const glm::vec3& point) {
        if (!best.collider || t < best.distance || (t == best.distance && c->order_ < bestOrder)) {
            best.collider = c;
            best.distance = t;
            best.point = point;
            bestOrder = c->order_;
        }
    };

    if (std::abs(d.z) > 1e-6f) {
        // Each collider in its own plane z = const: the ray meets it in one point.
        float zMin = std::numeric_limits<float>::max(), zMax = -std::numeric_limits<float>::max();
        for (const Collider2D* c : colliders_) {
            const float z = ColliderZ(*c);
            zMin = std::min(zMin, z);
            zMax = std::max(zMax, z);
        }
        if (colliders_.empty()) return best;
        float t0 = (zMin - origin.z) / d.z, t1 = (zMax - origin.z) / d.z;
        if (t0 > t1) std::swap(t0, t1);
        t0 = std::max(t0, 0.0f);
        t1 = std::min(t1, maxDistance);
        if (t0 > t1 + 1e-6f) return best;
        const glm::vec3 p0 = origin + d * t0, p1 = origin + d * t1;
        b2AABB box;
        box.lowerBound.Set(std::min(p0.x, p1.x) - 1e-3f, std::min(p0.y, p1.y) - 1e-3f);
        box.upperBound.Set(std::max(p0.x, p1.x) + 1e-3f, std::max(p0.y, p1.y) + 1e-3f);
        struct Query : b2QueryCallback {
            std::function<bool(b2Fixture*)> f;
            bool ReportFixture(b2Fixture* fixture) override { return f(fixture); }
        } query;
        query.f = [&](b2Fixture* f) {
            Collider2D* c = ColliderOf(f);
            if (!c || !OnMask(*c, layerMask) || (f->IsSensor() && !hitTriggers)) return true;
            const float t = (ColliderZ(*c) - origin.z) / d.z;
            if (!(t >= 0.0f && t <= maxDistance)) return true;
            const glm::vec3 p = origin + d * t;
            if (f->TestPoint(b2Vec2(p.x, p.y))) consider(c, t, p);
            return true;
        };
        world_->QueryAABB(&query, box);
        return best;
    }

    // A ray in the plane of the colliders: a 2D ray cast.
    const glm::vec2 dir2 = glm::normalize(glm::vec2(d));
    const b2Vec2 a(origin.x, origin.y);
    const b2Vec2 b(origin.x + dir2.x * maxDistance, origin.y + dir2.y * maxDistance);
    // Far from the origin a short reach can vanish in float (the end rounds to the start), and
    // Box2D refuses a ray of no length: such a ray meets nothing.
    if (!(b2DistanceSquared(a, b) > 0.0f) || !std::isfinite(b.x) || !std::isfinite(b.y)) return best;
    struct Cast : b2RayCastCallback {
        std::function<float(b2Fixture*, const b2Vec2&, float)> f;
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, float fraction) override {
            return f(fixture, point, fraction);
        }
    } cast;
    cast.f = [&](b2Fixture* f, const b2Vec2& point, float fraction) -> float {
        Collider2D* c = ColliderOf(f);
        if (!c || !OnMask(*c, layerMask) || (f->IsSensor() && !hitTriggers)) return -1.0f;
        consider(c, fraction * maxDistance, glm::vec3(point.x, point.y, origin.z));
        return fraction;
    };
    world_->RayCast(&cast, a, b);
    return best;
}

Collider2D* Physics2DWorld::OverlapPoint(glm::vec2 point, uint32_t layerMask, bool hitTriggers) {
    Sync();
    Collider2D* best = nullptr;
    b2AABB box;
    // A tiny box finds the candidates through the broad phase; TestPoint then decides exactly.
    box.lowerBound.Set(point.x - 1e-4f, point.y - 1e-4f);
    box.upperBound.Set(point.x + 1e-4f, point.y + 1e-4f);
    struct Query : b2QueryCallback {
        std::function<bool(b2Fixture*)> f;
        bool ReportFixture(b2Fixture* fixture) override { return f(fixture); }
    } query;
    query.f = [&](b2Fixture* f) {
        Collider2D* c = ColliderOf(f);
        if (!c || !OnMask(*c, layerMask) || (f->IsSensor() && !hitTriggers)) return true;
        // Where several colliders cover the point, the one registered first wins, whatever order
        // Box2D reports them in.
        if (f->TestPoint(b2Vec2(point.x, point.y)) && (!best || c->order_ < best->order_)) best = c;
        return true;
    };
    world_->QueryAABB(&query, box);
    return best;
}

void RegisterPhysics2DTypes() {
    TypeRegistry::Register<Body2D>();
    TypeRegistry::Register<Collider2D>();
    TypeRegistry::Register<Hinge2D>();
}

}  // namespace dangle
