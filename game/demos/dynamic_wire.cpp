/*
 * Builds a chain of hinged bodies between two objects and then sways its middle with repeated
 * pushes. The first frame runs `Build`, and only a successful build schedules `startAnimation`,
 * which starts an endless routine around `SwayStep`. At a force bound `SwayStep` calls
 * `RequestTurn`, whose delayed `reverseDirection` flips `forward` for later steps; `currentForce`,
 * `forward` and `reverseDirectionRequested` carry the state between these calls. Each segment
 * switches on its own lift separately, through a delayed call of its own.
 */
#include "game/demos/dynamic_wire.h"

#include <string>

#include "engine/physics3d/hinge_3d.h"
#include "engine/physics3d/primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/scene/log_context.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_services.h"
#include "engine/services/log.h"
#include "engine/services/random.h"

namespace dangle {

// ---- DynamicWireSegment --------------------------------------------------------------------------

void DynamicWireSegment::OnFirstFrame() {
    calls_.Schedule(*this, "applyRestingForce", RESTING_FORCE_DELAY, [this] { applyRestingForce(); });
}

// Reads `restingForce` when the delayed call runs, so a value changed during the delay still
// counts. A later change has no effect unless this is called again.
void DynamicWireSegment::applyRestingForce() {
    if (ConstantForce3D* f = cf.Get()) f->force = glm::vec3(0.0f, restingForce, 0.0f);
}

// ---- DynamicWire ---------------------------------------------------------------------------------

void DynamicWire::OnFirstFrame() {
    built_ = Build();
    if (built_)
        calls_.Schedule(*this, "startAnimation", animationStartDelay, [this] { startAnimation(); });
}

// Every check comes before the first object is created, so a refused build leaves no partial wire
// behind. Returns false after logging the reason.
bool DynamicWire::Build() {
    const LogContext ctx = ContextOf(Object());
    // Also keeps the division by `segments` below from dividing by zero.
    if (segments < 1) {
        Log::Error("DynamicWire: segments is " + std::to_string(segments) +
                       "; a wire needs at least 1 segment, so none is built",
                   ctx);
        return false;
    }
    SceneObject* s = start.Get();
    SceneObject* e = end.Get();
    if (!s || !e) {
        Log::Error(std::string("DynamicWire: ") + (!s ? "start" : "end") + " is not set, so no wire is built", ctx);
        return false;
    }
    Body3D* startBody = s->Get<Body3D>();
    Hinge3D* endHinge = e->Get<Hinge3D>();
    if (!startBody || !endHinge) {
        Log::Error(!startBody ? "DynamicWire: start \"" + s->Name() + "\" has no Body3D, so no wire is built"
                              : "DynamicWire: end \"" + e->Name() + "\" has no Hinge3D, so no wire is built",
                   ctx);
        return false;
    }

    Scene& scene = *GetScene();
    const Transform& st = s->GetTransform();
    const glm::vec3 origin = st.Position();
    const glm::vec3 fwd = st.Forward();
    // The end object supplies only this distance; the direction comes from the start's forward
    // axis. The chain therefore reaches the end only when the end lies on that axis.
    distance = glm::distance(origin, e->GetTransform().Position());
    // A unit cylinder is 2 long along its axis, a unit box 1.
    const float unitLength = simplified ? 1.0f : 2.0f;
    // This is the scale along the length, not always the length itself. For a distance of 8 and 16
    // segments, a cylinder gets 0.25 and a box 0.5, and both come out 0.5 long.
    segmentLength = distance / static_cast<float>(segments) / unitLength;

    // The list is a reflected field and may already hold entries; `SwayStep` needs index i to be
    // the i-th segment from the start.
    wireSegments.clear();
    Body3D* previous = startBody;
    for (int i = 0; i < segments; ++i) {
        SceneObject* o = CreatePrimitive(scene, simplified ? PrimitiveType::Box : PrimitiveType::Cylinder);
        Transform& t = o->GetTransform();
        t.SetLocalScale({diameter, segmentLength, diameter});
        // The first term moves the centre half a segment in from the start, the second adds whole
        // segments. With cylinders at scale 0.25 the centres lie at 0.25, 0.75, 1.25 and so on, so
        // neighbours touch end to end.
        t.SetPosition(origin + fwd * (segmentLength / (simplified ? 2.0f : 1.0f)) +
                      fwd * (segmentLength * static_cast<float>(i) * unitLength));
        // The length was scaled on local y; this turn lays that axis along z.
        t.Rotate({270.0f, 0.0f, 0.0f});
        // Drawn in any scene: the primitive's mesh when no dressing gave it one, and the wire's
        // own material over whatever the dressing chose.
        if (!o->Get<MeshFilter>())
            o->Add<MeshFilter>()->mesh = SharedPrimitiveMesh(simplified ? PrimitiveMesh::Box : PrimitiveMesh::Cylinder);
        MeshRenderer* look = o->Get<MeshRenderer>();
        if (!look) look = o->Add<MeshRenderer>();
        look->material = segmentMaterial;
        o->SetParent(&Object(), true);
        o->SetName("WireSegment_" + std::to_string(i + 1));

        auto* rb = o->Add<Body3D>();
        auto* hinge = o->Add<Hinge3D>();
        auto* segment = o->Add<DynamicWireSegment>();
        auto* cf = o->Add<ConstantForce3D>();

        rb->mass = i % 2 == 0 ? 2.0f * segmentMass : segmentMass;
        rb->drag = drag;
        rb->angularDrag = drag;

        hinge->useSpring = true;
        hinge->spring = spring;
        hinge->damper = damper;
        hinge->targetPosition = 0.0f;

        segment->restingForce = restingForce;
        segment->rb = rb;
        segment->cf = cf;

        hinge->connectedBody = previous;
        wireSegments.emplace_back(segment);
        previous = rb;
    }
    // At least one segment exists here, so `previous` is the last segment's body and not the
    // start's.
    endHinge->connectedBody = previous;
    return true;
}

void DynamicWire::startAnimation() { sway_ = StartRoutine(*this, doAnimation()); }

// Pushes first and waits afterwards, so the first push comes as soon as the routine runs. The
// period is chosen anew on each pass, so switching `animate` takes effect from the next wait.
Routine DynamicWire::doAnimation() {
    for (;;) {
        SwayStep();
        co_await WaitSeconds{animate ? static_cast<double>(increaseWaitTime) : FIXED_SWAY_PERIOD};
    }
}

void DynamicWire::SwayStep() {
    // The bound is tested before the step, so the force can pass it by less than one `increase`:
    // with a maximum of 1.75, 1.7 still grows to about 1.8. While a turn is waiting the force
    // holds its value, and the pushes below go on.
    if (forward) {
        if (currentForce < maxForce) currentForce += increase;
        else RequestTurn();
    } else {
        if (currentForce > minForce) currentForce -= increase;
        else RequestTurn();
    }
    const int count = static_cast<int>(wireSegments.size());
    for (int k = 0; k < animatedSegments; ++k) {
        // Integer division centres the group: 16 segments with 4 animated give indices 6 to 9.
        // With 3 segments and 5 animated the range is -1 to 3, and the two outer indices are
        // skipped.
        const int index = segments / 2 + k - animatedSegments / 2;
        if (index < 0 || index >= count) {
            // More pushed segments than the wire has: push the ones that exist.
            if (!reportedOutside_) {
                reportedOutside_ = true;
                Log::Error("DynamicWire: animatedSegments " + std::to_string(animatedSegments) +
                               " reaches past the " + std::to_string(count) +
                               " segments; only the segments that exist are pushed",
                           ContextOf(Object()));
            }
            continue;
        }
        if (DynamicWireSegment* seg = wireSegments[static_cast<size_t>(index)].Get())
            if (Body3D* body = seg->rb.Get()) body->AddForce({currentForce, 0.0f, 0.0f});
    }
}

void DynamicWire::RequestTurn() {
    // `SwayStep` comes here on every step spent at a bound. Without this test each of them would
    // schedule another flip, and an even number of flips would cancel out.
    if (reverseDirectionRequested) return;
    const double hold = ServiceOf<Random>(*this).Range(minHoldTime, maxHoldTime);
    calls_.Schedule(*this, "reverseDirection", hold, [this] { reverseDirection(); });
    reverseDirectionRequested = true;
}

void DynamicWire::reverseDirection() {
    // Cleared so that reaching the opposite bound can request the next turn.
    reverseDirectionRequested = false;
    forward = !forward;
}

}  // namespace dangle
