/*
 * Mirrors a scene's physics components into a Bullet world and carries the simulated motion back
 * to their objects. Add and Remove maintain lists of the components taking part; the Bullet
 * objects are made later, inside FixedStep, which compares components with the values last handed
 * over and rebuilds or moves what differs. Bodies are synced before hinges, since a hinge needs
 * the native bodies it joins, and forces come after both. A collider with a body on its object or
 * above it becomes part of that body's shape; otherwise it becomes a static object. On removal,
 * constraints leave the world before the bodies they refer to are freed.
 */
#include "engine/physics3d/physics3d_world.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics3d/body_3d.h"
#include "engine/physics3d/collider_3d.h"
#include "engine/physics3d/constant_force_3d.h"
#include "engine/physics3d/hinge_3d.h"
#include "engine/scene/log_context.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"

namespace dangle {

namespace {

// Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms, allocated and
// cleared when the world is made (megabytes, most of the cost of a world that holds a few bodies).
// The scenes here hold few: small pools, and Bullet takes more from the heap when one runs out.
btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
}

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
// Bullet's constructor takes w last and glm's takes it first, so the two conversions list the
// components in different orders.
btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToGlm(const btQuaternion& q) {
    return {static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z())};
}
btTransform ToBt(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }

// Share of a joint's position error the solver aims to remove in one step: at 0.8, an anchor 10 mm
// off is aimed to be 2 mm off after it.
constexpr btScalar HINGE_ERP = btScalar(0.8);

float MaxAbs(const glm::vec3& v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

// A basis whose x column is `axis` (a unit vector).
btMatrix3x3 BasisAlong(const btVector3& axis) {
    // btPlaneSpace1 gives two unit vectors at right angles to the axis and to each other. The
    // matrix constructor reads row by row, so each row below takes one component from all three
    // columns.
    btVector3 y, z;
    btPlaneSpace1(axis, y, z);
    return btMatrix3x3(axis.x(), y.x(), z.x(), axis.y(), y.y(), z.y(), axis.z(), y.z(), z.z());
}

// The body or collider an object's pose gives (scale left out: Bullet knows no scale).
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    // Exact comparison, with no tolerance: the smallest change in a float counts as a move.
    friend bool operator==(const Pose&, const Pose&) = default;
};
Pose PoseOf(const SceneObject& o) { return {o.GetTransform().Position(), o.GetTransform().Rotation()}; }

// One collider's shape as placed in its owner's frame: what decides whether a shape is rebuilt.
struct ShapePart {
    Collider3D::Shape shape = Collider3D::Shape::Box;
    glm::vec3 dims{0.0f};  // box: half extents; sphere: radius in x; cylinder: half extents
    glm::vec3 offset{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    friend bool operator==(const ShapePart&, const ShapePart&) = default;
};

// Places a collider relative to its owner's position and rotation by going through world space.
// With the owner at (1, 0, 0), unrotated, and the collider's centre at (1, 2, 0) in the world, the
// offset is (0, 2, 0). Scale is worked into the dimensions here because the pose passed to Bullet
// carries none.
ShapePart PartOf(const Collider3D& c, const Pose& ownerPose) {
    const Transform& t = c.Object().GetTransform();
    // A mirrored object has a negative scale, while Bullet needs positive extents.
    const glm::vec3 scale = glm::abs(t.LossyScale());
    ShapePart part;
    part.shape = c.GetShape();
    switch (part.shape) {
        case Collider3D::Shape::Box:
            // Bullet takes half extents: size (1, 1, 1) at scale (2, 1, 1) gives (1, 0.5, 0.5).
            part.dims = glm::abs(static_cast<const BoxCollider3D&>(c).size) * scale * 0.5f;
            break;
        case Collider3D::Shape::Sphere:
            // A sphere can't be stretched, so the largest scale wins: radius 0.5 at scale (1, 3,
            // 2) gives 1.5.
            part.dims = glm::vec3(std::abs(static_cast<const SphereCollider3D&>(c).radius) * MaxAbs(scale), 0, 0);
            break;
        case Collider3D::Shape::Cylinder: {
            const auto& cyl = static_cast<const CylinderCollider3D&>(c);
            const float r = std::abs(cyl.radius);
            // The cross-section stays round: x and z share the larger of their two scales, and y
            // alone scales the height.
            part.dims = glm::vec3(r * std::max(scale.x, scale.z), std::abs(cyl.height) * 0.5f * scale.y,
                                  r * std::max(scale.x, scale.z));
            break;
        }
    }
    const glm::quat inv = glm::inverse(ownerPose.rotation);
    part.offset = inv * (t.TransformPoint(c.center) - ownerPose.position);
    part.rotation = glm::normalize(inv * t.Rotation());
    return part;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapePart& p) {
    // Floor for each dimension, so that a size or scale of zero still gives a shape with some
    // volume.
    const btScalar tiny = btScalar(1e-4);
    switch (p.shape) {
        case Collider3D::Shape::Box:
            return std::make_unique<btBoxShape>(ToBt(glm::max(p.dims, glm::vec3(tiny))));
        case Collider3D::Shape::Sphere:
            return std::make_unique<btSphereShape>(std::max<btScalar>(p.dims.x, tiny));
        case Collider3D::Shape::Cylinder:
            return std::make_unique<btCylinderShape>(ToBt(glm::max(p.dims, glm::vec3(tiny))));
    }
    return std::make_unique<btEmptyShape>();
}

bool IsIdentityPlacement(const ShapePart& p) {
    // The rotations q and -q are the same, hence the absolute value of w. As w is the cosine of
    // half the angle, the tolerance lets turns of up to about 0.16 degrees count as none.
    return p.offset == glm::vec3(0.0f) && std::abs(std::abs(p.rotation.w) - 1.0f) < 1e-6f;
}

// Shapes of one owner: the single shape itself, or the children and their compound (last).
struct ShapeSet {
    // Kept after the build so that the next sync can compare them with fresh parts and leave an
    // unchanged shape alone.
    std::vector<ShapePart> parts;
    std::vector<std::unique_ptr<btCollisionShape>> owned;
    // Not owning: points at the last entry of `owned`. It survives a move of the set, since the
    // shapes themselves stay where they are on the heap.
    btCollisionShape* root = nullptr;

    // Frees the shapes of the previous build, so a caller whose Bullet object still uses them must
    // first move them out, as Configure does.
    void Build(std::vector<ShapePart> newParts) {
        parts = std::move(newParts);
        owned.clear();
        root = nullptr;
        if (parts.empty()) {
            // A rigid body needs a shape even when it has no colliders; this one touches nothing.
            owned.push_back(std::make_unique<btEmptyShape>());
        } else if (parts.size() == 1 && IsIdentityPlacement(parts[0])) {
            owned.push_back(MakeShape(parts[0]));
        } else {
            // A lone part with an offset or a turn also needs the compound, because a plain Bullet
            // shape sits centred on its body's origin.
            auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
            for (const ShapePart& p : parts) {
                owned.push_back(MakeShape(p));
                compound->addChildShape(ToBt(p.offset, p.rotation), owned.back().get());
            }
            owned.push_back(std::move(compound));
        }
        root = owned.back().get();
    }
};

}  // namespace

struct Physics3DWorld::Impl {
    explicit Impl(Scene& s) : scene(s) { world.setGravity(btVector3(0, btScalar(-9.81), 0)); }
    ~Impl();

    // The Bullet side of one body, with the field values last passed on. SyncBodies compares these
    // with the component to decide whether Configure has to run.
    struct BodyNative {
        Body3D* body = nullptr;
        ShapeSet shapes;
        std::unique_ptr<btRigidBody> rb;
        // False until the first Configure, which forces the shape to be built even when the body
        // owns no colliders and both part lists are empty.
        bool configured = false;
        bool inWorld = false;
        float mass = 0.0f;
        bool kinematic = false;
        bool gravity = true;
        int constraints = 0;
        bool synced = false;  // `pose` and `version` hold what the object had at the last sync
        Pose pose;
        uint64_t version = 0;
        Pose now;                        // scratch of one step: the object's pose
        std::vector<ShapePart> scratch;  // scratch of one step: the colliders it owns
    };
    // The Bullet side of a collider that has no body on its object or on a parent.
    struct StaticNative {
        Collider3D* collider = nullptr;
        ShapeSet shapes;
        std::unique_ptr<btCollisionObject> object;
        Pose pose;
        uint64_t version = 0;
    };
    // The values a constraint was built from; a difference means it is built anew. The spring
    // settings are left out because ApplySpring can change them on a living constraint.
    struct HingeKey {
        Body3D* own = nullptr;
        Body3D* connected = nullptr;
        glm::vec3 anchor{0.0f};
        glm::vec3 axis{0.0f};
        bool autoAnchor = true;
        glm::vec3 connectedAnchor{0.0f};
        bool enableCollision = false;
        friend bool operator==(const HingeKey&, const HingeKey&) = default;
    };
    // The two BodyNative pointers don't own; DestroyBodyNative removes the hinges of a body before
    // it frees the native they point to.
    struct HingeNative {
        std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
        HingeKey key;
        BodyNative* own = nullptr;
        BodyNative* connected = nullptr;
    };

    Scene& scene;
    // The world holds pointers to the four objects declared before it, so they must stay above it:
    // members are destroyed in reverse order and the world has to go first.
    btDefaultCollisionConfiguration config{SmallPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    uint64_t steps = 0;

    // In the order they started taking part, so that a run is the same every time.
    std::vector<Body3D*> bodies;
    std::vector<Hinge3D*> hinges;
    std::vector<Collider3D*> colliders;
    std::vector<ConstantForce3D*> forces;
    std::unordered_map<const Body3D*, std::unique_ptr<BodyNative>> bodyNatives;
    std::unordered_map<const Collider3D*, std::unique_ptr<StaticNative>> staticNatives;
    std::unordered_map<const Hinge3D*, HingeNative> hingeNatives;
    // Hinges already reported as lacking a body, so that the error is logged once and not at each
    // step.
    std::unordered_map<const Hinge3D*, bool> hingeWarned;
    // The first enabled body of each object that has one: who owns colliders, hinges and forces.
    std::unordered_map<const SceneObject*, Body3D*> bodyByObject;

    BodyNative* NativeOf(const Body3D* b) {
        auto it = bodyNatives.find(b);
        return it == bodyNatives.end() ? nullptr : it->second.get();
    }
    Body3D* BodyOn(const SceneObject& o) const {
        auto it = bodyByObject.find(&o);
        return it == bodyByObject.end() ? nullptr : it->second;
    }
    Body3D* OwnerOf(const Collider3D& c) const;
    void RemoveHingeNative(const Hinge3D* hinge);
    void RemoveHingesOf(const BodyNative* native);
    void DestroyBodyNative(const Body3D* body);
    void DestroyStaticNative(const Collider3D* collider);

    void SyncBodies(float dt);
    void SyncStatics();
    void SyncHinges();
    void ApplyForces(float dt);
    void WriteBack();
    void Configure(BodyNative& n, std::vector<ShapePart> parts, bool rebuildShape);
    void BuildHinge(Hinge3D& hinge, const HingeKey& key, BodyNative& own, BodyNative* connected);
    void ApplySpring(Hinge3D& hinge, btGeneric6DofSpring2Constraint& c);
};

// Works on the natives alone and follows no component pointer. Constraints go first, since taking
// one out of the world touches the bodies it joins.
Physics3DWorld::Impl::~Impl() {
    for (auto& [h, n] : hingeNatives)
        if (n.constraint) world.removeConstraint(n.constraint.get());
    hingeNatives.clear();
    for (auto& [b, n] : bodyNatives)
        if (n->inWorld) world.removeRigidBody(n->rb.get());
    for (auto& [c, n] : staticNatives)
        if (n->object) world.removeCollisionObject(n->object.get());
}

// Walks up from the collider's own object, so the nearest body wins: with bodies on both a cart
// and its wheel, the wheel's collider belongs to the wheel. It is asked anew at each sync, so a
// changed hierarchy is picked up there.
Body3D* Physics3DWorld::Impl::OwnerOf(const Collider3D& c) const {
    for (const SceneObject* o = &c.Object(); o; o = o->Parent())
        if (Body3D* b = BodyOn(*o)) return b;
    return nullptr;
}

// Does nothing when the hinge has no constraint yet. The constraint must leave the world before
// the erase frees it.
void Physics3DWorld::Impl::RemoveHingeNative(const Hinge3D* hinge) {
    auto it = hingeNatives.find(hinge);
    if (it == hingeNatives.end()) return;
    if (it->second.constraint) world.removeConstraint(it->second.constraint.get());
    hingeNatives.erase(it);
    const_cast<Hinge3D*>(hinge)->joined_ = false;
}

void Physics3DWorld::Impl::RemoveHingesOf(const BodyNative* native) {
    // Collected first, because RemoveHingeNative erases from the map being walked and would
    // invalidate the iterator.
    std::vector<const Hinge3D*> gone;
    for (auto& [h, n] : hingeNatives)
        if (n.own == native || n.connected == native) gone.push_back(h);
    for (const Hinge3D* h : gone) RemoveHingeNative(h);
}

void Physics3DWorld::Impl::DestroyBodyNative(const Body3D* body) {
    auto it = bodyNatives.find(body);
    if (it == bodyNatives.end()) return;
    // Must come first: these constraints refer to the rigid body that is freed below.
    RemoveHingesOf(it->second.get());
    if (it->second->inWorld) world.removeRigidBody(it->second->rb.get());
    bodyNatives.erase(it);
}

void Physics3DWorld::Impl::DestroyStaticNative(const Collider3D* collider) {
    auto it = staticNatives.find(collider);
    if (it == staticNatives.end()) return;
    if (it->second->object) world.removeCollisionObject(it->second->object.get());
    staticNatives.erase(it);
}

// Puts the body's fields, shape and flags into Bullet. Bullet keeps its lists of static and moving
// bodies when a body is added, so the body leaves the world and comes back.
void Physics3DWorld::Impl::Configure(BodyNative& n, std::vector<ShapePart> parts, bool rebuildShape) {
    Body3D& b = *n.body;
    if (n.inWorld) {
        world.removeRigidBody(n.rb.get());
        n.inWorld = false;
    }
    // Holds the replaced shapes until the function returns, as the rigid body points at the old
    // root until setCollisionShape below.
    ShapeSet old;
    if (rebuildShape) {
        old = std::move(n.shapes);
        n.shapes = ShapeSet{};
        n.shapes.Build(std::move(parts));
    }
    const bool kinematic = b.isKinematic;
    // Bullet takes a mass of zero to mean immovable, so a dynamic body with a zero or negative
    // mass gets a tiny one instead.
    const float mass = std::max(b.mass, 1e-7f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        // Bullet puts the centre of mass at the body's origin, so off-centre colliders don't shift
        // it. The fallback below is 2/5 * m * r * r with r = 0.5, which is 0.1 * m.
        n.shapes.root->calculateLocalInertia(mass, inertia);
        // A body without colliders turns like a solid ball of diameter 1.
        if (inertia.isZero()) inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
    }
    // The rigid body is made once and then altered in place: hinge constraints hold references to
    // it and must outlast a change of mass or shape.
    if (!n.rb) {
        btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0 : mass, nullptr, n.shapes.root, inertia);
        info.m_linearDamping = 0;  // drag is ours (see body_3d.h)
        info.m_angularDamping = 0;
        info.m_friction = btScalar(0.6);
        n.rb = std::make_unique<btRigidBody>(info);
        // Speeds, linear and angular, below which Bullet may put the body to sleep once it has
        // stayed slow for a while.
        n.rb->setSleepingThresholds(btScalar(0.05), btScalar(0.05));
        n.rb->setUserPointer(&b);
    } else {
        n.rb->setCollisionShape(n.shapes.root);
    }
    int flags = n.rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) {
        // The flags and the mass have to be settled before addRigidBody, which sorts the body into
        // its lists by them.
        n.rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        n.rb->setMassProps(0, btVector3(0, 0, 0));
        n.rb->setLinearVelocity(btVector3(0, 0, 0));
        n.rb->setAngularVelocity(btVector3(0, 0, 0));
        // A kinematic body must stay awake, as Bullet skips sleeping ones when it works out their
        // velocity from their movement.
        n.rb->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        n.rb->setCollisionFlags(flags);
        // A mass above zero also clears the static flag that Bullet set if the body was kinematic
        // before.
        n.rb->setMassProps(mass, inertia);
        n.rb->forceActivationState(ACTIVE_TAG);
        n.rb->setDeactivationTime(0);
    }
    n.rb->updateInertiaTensor();
    // A frozen axis gets factor 0, which cancels forces and impulses along it: FREEZE_POSITION_Y
    // alone gives (1, 0, 1).
    const int c = b.constraints;
    n.rb->setLinearFactor(btVector3((c & Body3D::FREEZE_POSITION_X) ? 0 : 1, (c & Body3D::FREEZE_POSITION_Y) ? 0 : 1,
                                    (c & Body3D::FREEZE_POSITION_Z) ? 0 : 1));
    n.rb->setAngularFactor(btVector3((c & Body3D::FREEZE_ROTATION_X) ? 0 : 1, (c & Body3D::FREEZE_ROTATION_Y) ? 0 : 1,
                                     (c & Body3D::FREEZE_ROTATION_Z) ? 0 : 1));
    // Without this flag addRigidBody would give the body the world's gravity. The setGravity after
    // the add clears what may remain from a time when gravity was on.
    int rbFlags = n.rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    if (!b.useGravity) rbFlags |= BT_DISABLE_WORLD_GRAVITY;
    n.rb->setFlags(rbFlags);
    world.addRigidBody(n.rb.get());
    if (!b.useGravity) n.rb->setGravity(btVector3(0, 0, 0));
    n.inWorld = true;
    n.configured = true;
    // The field as written, not the raised mass: otherwise a mass of 0 would differ from the
    // stored value at each step and configure the body again and again.
    n.mass = b.mass;
    n.kinematic = kinematic;
    n.gravity = b.useGravity;
    n.constraints = c;
}

// Works in three passes. Natives and poses for all bodies come first, because the collider pass
// looks up the owner's native and measures against its pose; then each body is compared,
// configured and moved.
void Physics3DWorld::Impl::SyncBodies(float dt) {
    for (Body3D* b : bodies) {
        auto& slot = bodyNatives[b];
        if (!slot) {
            slot = std::make_unique<BodyNative>();
            slot->body = b;
        }
        slot->now = PoseOf(b->Object());
        slot->scratch.clear();
    }
    // Which colliders each body owns now.
    for (Collider3D* c : colliders)
        if (Body3D* owner = OwnerOf(*c)) {
            BodyNative* n = NativeOf(owner);
            n->scratch.push_back(PartOf(*c, n->now));
        }

    for (Body3D* b : bodies) {
        BodyNative& n = *NativeOf(b);
        // The order of the parts counts too; it follows the order in which the colliders were
        // added.
        const bool shapeChanged = !n.configured || n.scratch != n.shapes.parts;
        if (shapeChanged || n.mass != b->mass || n.kinematic != b->isKinematic || n.gravity != b->useGravity ||
            n.constraints != b->constraints)
            Configure(n, n.scratch, shapeChanged);

        // Moved by code, or by a parent, since the last step: the body follows its object.
        const Transform& t = b->Object().GetTransform();
        const Pose now = n.now;
        if (!n.synced || t.Version() != n.version || !(now == n.pose)) {
            const btTransform pose = ToBt(now.position, now.rotation);
            n.rb->setWorldTransform(pose);
            // A kinematic body keeps its old interpolation pose here on purpose: Bullet derives
            // its velocity from the gap between the two. Moved 0.1 in a step of 0.02, it pushes
            // what it touches at 5 units per second.
            if (!n.kinematic) {
                n.rb->setInterpolationWorldTransform(pose);
                n.rb->activate(true);
            }
            // At the first sync there is no earlier pose, and the jump from the starting pose to
            // the object's place must not be read as speed.
            if (!n.synced && n.kinematic) n.rb->setInterpolationWorldTransform(pose);
            n.synced = true;
            n.pose = now;
            n.version = t.Version();
        }
        // Velocities, wake requests and drag don't apply to a kinematic body. Requests are not
        // cleared here, so one still pending takes effect once the body turns dynamic.
        if (n.kinematic) continue;
        // Velocity goes in only when code has set it; otherwise the value Bullet has reached
        // stands.
        if (b->velocityChanged_) {
            n.rb->setLinearVelocity(ToBt(b->velocity_));
            n.rb->setAngularVelocity(ToBt(b->angularVelocity_));
            n.rb->activate(true);
            b->velocityChanged_ = false;
        }
        if (b->wakeRequested_) {
            n.rb->activate(true);
            b->wakeRequested_ = false;
        }
        // Drag: v <- v / (1 + dt * drag).
        if (n.rb->isActive()) {
            n.rb->setLinearVelocity(n.rb->getLinearVelocity() / (1 + btScalar(dt) * std::max(0.0f, b->drag)));
            n.rb->setAngularVelocity(n.rb->getAngularVelocity() /
                                     (1 + btScalar(dt) * std::max(0.0f, b->angularDrag)));
        }
    }
}

// First drops the static objects of colliders that have since come under a body, then makes,
// rebuilds or moves the rest.
void Physics3DWorld::Impl::SyncStatics() {
    std::vector<const Collider3D*> gone;
    for (auto& [c, n] : staticNatives)
        if (OwnerOf(*c)) gone.push_back(c);
    for (const Collider3D* c : gone) DestroyStaticNative(c);

    for (Collider3D* c : colliders) {
        if (OwnerOf(*c)) continue;
        auto& slot = staticNatives[c];
        if (!slot) {
            slot = std::make_unique<StaticNative>();
            slot->collider = c;
        }
        StaticNative& n = *slot;
        const Transform& t = c->Object().GetTransform();
        const Pose now = PoseOf(c->Object());
        // Measured against the collider's own object, so moving the object leaves the part as it
        // is, while a new size, centre or scale changes it.
        std::vector<ShapePart> parts{PartOf(*c, now)};
        if (!n.object || parts != n.shapes.parts) {
            // Has to leave the world before its shapes are freed on the next line.
            if (n.object) world.removeCollisionObject(n.object.get());
            n.shapes = ShapeSet{};
            n.shapes.Build(std::move(parts));
            n.object = std::make_unique<btCollisionObject>();
            n.object->setCollisionShape(n.shapes.root);
            n.object->setWorldTransform(ToBt(now.position, now.rotation));
            world.addCollisionObject(n.object.get());
        } else if (t.Version() != n.version || !(now == n.pose)) {
            // A move just sets a new place: a static object has no velocity, so it doesn't carry
            // along what rests on it as a kinematic body would.
            n.object->setWorldTransform(ToBt(now.position, now.rotation));
            world.updateSingleAabb(n.object.get());
        }
        n.pose = now;
        n.version = t.Version();
    }
}

// Runs when a hinge is built and again at each step while it lasts, so spring fields can be
// changed at any time without a rebuild.
void Physics3DWorld::Impl::ApplySpring(Hinge3D& h, btGeneric6DofSpring2Constraint& c) {
    // Index 3 is the turn about the frame's x axis, which BuildHinge lays along the hinge axis; 0
    // to 2 are the linear axes.
    c.enableSpring(3, h.useSpring);
    if (h.useSpring) {
        c.setStiffness(3, std::max(0.0f, h.spring));
        c.setDamping(3, std::max(0.0f, h.damper));
        // The component holds degrees and Bullet wants radians: 90 becomes about 1.571. The angle
        // counts from the pose the bodies had when the hinge was built.
        c.setEquilibriumPoint(3, glm::radians(h.targetPosition));
    }
}

// Describes one joint frame twice, once in each body's space, and locks the two together except
// for the turn about x. Both bodies must already be synced, as their rigid bodies are used here.
void Physics3DWorld::Impl::BuildHinge(Hinge3D& h, const HingeKey& key, BodyNative& own, BodyNative* connected) {
    const SceneObject& objA = h.Object();
    const Pose poseA = PoseOf(objA);
    const glm::vec3 anchorWorld = objA.GetTransform().TransformPoint(h.anchor);
    glm::vec3 axis = h.axis;
    // An axis this short has no usable direction and can't be normalised, so x stands in.
    if (glm::length(axis) < 1e-6f) axis = glm::vec3(1, 0, 0);
    axis = glm::normalize(axis);

    btTransform frameA(BasisAlong(ToBt(axis)), ToBt(glm::inverse(poseA.rotation) * (anchorWorld - poseA.position)));
    const btTransform worldFrame = ToBt(poseA.position, poseA.rotation) * frameA;

    glm::vec3 connectedWorld = anchorWorld;
    if (connected) {
        const SceneObject& objB = connected->body->Object();
        // The computed anchor is written back to the component: in the connected object's space,
        // or in world space when there is no connected body.
        if (h.autoConfigureConnectedAnchor)
            h.connectedAnchor = objB.GetTransform().InverseTransformPoint(anchorWorld);
        else
            connectedWorld = objB.GetTransform().TransformPoint(h.connectedAnchor);
    } else {
        if (h.autoConfigureConnectedAnchor)
            h.connectedAnchor = anchorWorld;
        else
            connectedWorld = h.connectedAnchor;
    }
    // Without a connected body the hinge hangs on Bullet's shared immovable body. Its pose is
    // taken as the identity, so its local coordinates are world coordinates.
    btRigidBody& rbB = connected ? *connected->rb : btTypedConstraint::getFixedBody();
    btTransform poseB = btTransform::getIdentity();
    if (connected) {
        const Pose p = PoseOf(connected->body->Object());
        poseB = ToBt(p.position, p.rotation);
    }
    // Takes its orientation from the own body's frame, so the angle is zero at the moment of
    // building. The origin is then replaced: an authored connected anchor that lies apart from the
    // own anchor makes the solver pull the two points together.
    btTransform frameB = poseB.inverse() * worldFrame;
    frameB.setOrigin(poseB.inverse() * ToBt(connectedWorld));

    auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*own.rb, rbB, frameA, frameB, RO_XYZ);
    // Equal limits lock an axis: all three linear ones here, and y and z of the angular ones
    // below.
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    c->setAngularLowerLimit(btVector3(1, 0, 0));  // lower above upper: free about the hinge axis
    c->setAngularUpperLimit(btVector3(-1, 0, 0));
    // The locked axes correct most of their error in one step (Bullet's default of 0.2 lets a fast
    // swing stretch the joint by a few per cent).
    for (int axis : {0, 1, 2, 4, 5}) c->setParam(BT_CONSTRAINT_STOP_ERP, HINGE_ERP, axis);
    ApplySpring(h, *c);
    // Bullet's second argument turns collisions between the joined bodies off, hence the negation.
    world.addConstraint(c.get(), !h.enableCollision);
    // Sleeping bodies would not respond to the new joint.
    own.rb->activate(true);
    if (connected) connected->rb->activate(true);

    HingeNative n;
    n.constraint = std::move(c);
    n.key = key;
    // The key was filled before the anchor may have been computed above, so the current value is
    // stored.
    n.key.connectedAnchor = h.connectedAnchor;
    n.own = &own;
    n.connected = connected;
    hingeNatives[&h] = std::move(n);
    h.joined_ = true;
    h.angle_ = 0.0f;
}

void Physics3DWorld::Impl::SyncHinges() {
    for (Hinge3D* h : hinges) {
        HingeKey key;
        key.own = BodyOn(h->Object());
        Body3D* connected = h->connectedBody.Get();
        // Such a hinge is then built against the fixed world instead.
        if (connected && !connected->world_) connected = nullptr;  // a disabled body holds nothing
        key.connected = connected;
        key.anchor = h->anchor;
        key.axis = h->axis;
        key.autoAnchor = h->autoConfigureConnectedAnchor;
        key.connectedAnchor = h->connectedAnchor;
        key.enableCollision = h->enableCollision;

        // Without a body of its own the hinge can't exist: any old constraint goes and the error
        // is reported once.
        BodyNative* own = key.own ? NativeOf(key.own) : nullptr;
        if (!own) {
            RemoveHingeNative(h);
            if (!hingeWarned[h]) {
                hingeWarned[h] = true;
                Log::Error("Hinge3D needs an enabled Body3D on its object", ContextOf(h->Object()));
            }
            continue;
        }
        // A hinge can't join a body to itself; this case is treated as having no connected body.
        if (connected == key.own) connected = key.connected = nullptr;
        auto it = hingeNatives.find(h);
        if (it != hingeNatives.end()) {
            // A copy, so that the adjustment on the next line doesn't alter the stored key.
            HingeKey was = it->second.key;
            if (key.autoAnchor) was.connectedAnchor = key.connectedAnchor;  // recomputed, not authored
            if (was == key) {
                ApplySpring(*h, *it->second.constraint);
                continue;
            }
            // Rebuilding takes the present pose as the new zero angle.
            RemoveHingeNative(h);
        }
        BuildHinge(*h, key, *own, connected ? NativeOf(connected) : nullptr);
    }
}

void Physics3DWorld::Impl::ApplyForces(float) {
    for (ConstantForce3D* f : forces) {
        Body3D* b = BodyOn(f->Object());
        BodyNative* n = b ? NativeOf(b) : nullptr;
        if (!n || n->kinematic) continue;
        // Relative forces turn with the object: after a quarter turn about z, (1, 0, 0) pushes
        // along world y. The pose was brought up to date by SyncBodies earlier in this step.
        const glm::quat rot = n->pose.rotation;
        const glm::vec3 force = f->force + rot * f->relativeForce;
        const glm::vec3 torque = f->torque + rot * f->relativeTorque;
        if (force != glm::vec3(0.0f)) n->rb->applyCentralForce(ToBt(force));
        if (torque != glm::vec3(0.0f)) n->rb->applyTorque(ToBt(torque));
        // Waking only for a non-zero sum lets a body with an idle force component fall asleep.
        if (force != glm::vec3(0.0f) || torque != glm::vec3(0.0f)) n->rb->activate(true);
    }
    for (Body3D* b : bodies) {
        BodyNative* n = NativeOf(b);
        if (!n || n->kinematic) continue;
        if (b->force_ != glm::vec3(0.0f)) n->rb->applyCentralForce(ToBt(b->force_));
        if (b->torque_ != glm::vec3(0.0f)) n->rb->applyTorque(ToBt(b->torque_));
        if (b->force_ != glm::vec3(0.0f) || b->torque_ != glm::vec3(0.0f)) n->rb->activate(true);
    }
}

void Physics3DWorld::Impl::WriteBack() {
    for (Body3D* b : bodies) {
        BodyNative* n = NativeOf(b);
        // Cleared for kinematic bodies too, so forces they ignored don't pile up and strike when
        // they turn dynamic.
        b->force_ = glm::vec3(0.0f);
        b->torque_ = glm::vec3(0.0f);
        if (!n) continue;
        Transform& t = b->Object().GetTransform();
        if (!n->kinematic) {
            const btTransform& w = n->rb->getWorldTransform();
            t.SetPosition(ToGlm(w.getOrigin()));
            t.SetRotation(ToGlm(w.getRotation()));
            b->velocity_ = ToGlm(n->rb->getLinearVelocity());
            b->angularVelocity_ = ToGlm(n->rb->getAngularVelocity());
            b->sleeping_ = n->rb->getActivationState() == ISLAND_SLEEPING;
        }
        // Recorded after the transform was written, so that the next SyncBodies doesn't take the
        // simulated motion for a move made by code.
        n->pose = PoseOf(b->Object());
        n->version = t.Version();
    }
    for (auto& [h, n] : hingeNatives) {
        // The solver worked out the angle before the bodies moved, so it is computed again from
        // their final poses. It lies within half a turn either way and doesn't count full turns.
        n.constraint->calculateTransforms();
        const_cast<Hinge3D*>(h)->angle_ = glm::degrees(static_cast<float>(n.constraint->getAngle(0)));
    }
}

// ---- Physics3DWorld ------------------------------------------------------------------------------

Physics3DWorld::Physics3DWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
Physics3DWorld::~Physics3DWorld() = default;

Physics3DWorld* Physics3DWorld::For(const Component& component) {
    Scene* scene = component.GetScene();
    return scene ? &scene->System<Physics3DWorld>() : nullptr;
}

void Physics3DWorld::FixedStep(float dt) {
    impl_->SyncBodies(dt);
    impl_->SyncStatics();
    impl_->SyncHinges();
    impl_->ApplyForces(dt);
    // With 0 substeps Bullet advances by exactly dt, without its own time accumulator or
    // interpolation.
    impl_->world.stepSimulation(dt, 0);
    impl_->world.clearForces();
    impl_->WriteBack();
    ++impl_->steps;
}

glm::vec3 Physics3DWorld::Gravity() const { return ToGlm(impl_->world.getGravity()); }

void Physics3DWorld::SetGravity(const glm::vec3& gravity) {
    impl_->world.setGravity(ToBt(gravity));
    // Bullet's setGravity passes over sleeping bodies, so each is set here and woken, or one at
    // rest would ignore the change.
    for (auto& [b, n] : impl_->bodyNatives)
        if (n->inWorld && n->gravity) {
            n->rb->setGravity(ToBt(gravity));
            n->rb->activate(true);
        }
}

// Bodies enter the Bullet world during FixedStep, so one just added is not counted until the next
// step.
size_t Physics3DWorld::BodyCount() const {
    size_t n = 0;
    for (auto& [b, native] : impl_->bodyNatives) n += native->inWorld ? 1 : 0;
    return n;
}
size_t Physics3DWorld::JointCount() const { return impl_->hingeNatives.size(); }
size_t Physics3DWorld::StaticColliderCount() const { return impl_->staticNatives.size(); }
uint64_t Physics3DWorld::StepCount() const { return impl_->steps; }

template <class T>
static void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
// Keeps the order of the remaining items, on which repeatable runs depend; an item not in the list
// is ignored.
template <class T>
static void RemoveFrom(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

void Physics3DWorld::Add(Body3D& body) {
    AddOnce(impl_->bodies, &body);
    body.world_ = this;
    // Leaves an earlier body on the same object in charge; a second one gets no colliders, hinges
    // or constant forces while the first takes part.
    impl_->bodyByObject.try_emplace(&body.Object(), &body);
}
void Physics3DWorld::Remove(Body3D& body) {
    RemoveFrom(impl_->bodies, &body);
    auto it = impl_->bodyByObject.find(&body.Object());
    if (it != impl_->bodyByObject.end() && it->second == &body) {
        // If the body was in charge of its object, the next one in order on that object takes
        // over.
        impl_->bodyByObject.erase(it);
        for (Body3D* other : impl_->bodies)
            if (&other->Object() == &body.Object()) {
                impl_->bodyByObject.emplace(&other->Object(), other);
                break;
            }
    }
    // Also removes hinges joined to this body. Its colliders turn static at the next step unless
    // another body then owns them.
    impl_->DestroyBodyNative(&body);
    body.world_ = nullptr;
    // Forces added but not yet applied must not act if the body is added again later.
    body.force_ = body.torque_ = glm::vec3(0.0f);
}
void Physics3DWorld::Add(Hinge3D& hinge) {
    AddOnce(impl_->hinges, &hinge);
    hinge.world_ = this;
}
void Physics3DWorld::Remove(Hinge3D& hinge) {
    RemoveFrom(impl_->hinges, &hinge);
    impl_->RemoveHingeNative(&hinge);
    // Lets the missing-body error be reported again if the hinge is added once more.
    impl_->hingeWarned.erase(&hinge);
    hinge.world_ = nullptr;
}
void Physics3DWorld::Add(Collider3D& collider) { AddOnce(impl_->colliders, &collider); }
void Physics3DWorld::Remove(Collider3D& collider) {
    RemoveFrom(impl_->colliders, &collider);
    // Covers a collider standing alone. One that belonged to a body drops out of its shape at the
    // next SyncBodies, which finds it missing from the parts.
    impl_->DestroyStaticNative(&collider);
}
void Physics3DWorld::Add(ConstantForce3D& force) {
    AddOnce(impl_->forces, &force);
    force.world_ = this;
}
void Physics3DWorld::Remove(ConstantForce3D& force) {
    RemoveFrom(impl_->forces, &force);
    force.world_ = nullptr;
}

}  // namespace dangle
