#pragma once
// A hanging wire built at run time between two objects out of short rigid segments joined by
// sprung hinges. Every segment floats on a constant upward force, and the middle of the wire is
// swayed by a push along world +x that rises and falls between two bounds.
//
// Building (first frame): `segments` unit primitives (cylinders, or boxes when `simplified`) are
// laid end to end from `start` along its forward axis, each `distance / segments` long and
// `diameter` thick, turned 270 degrees about their own x axis, named "WireSegment_1" onwards and
// made children of the wire, drawn with `segmentMaterial` (a segment that the scene's primitive
// dressing left without a mesh gets the primitive's mesh, so the wire shows in any scene). Each
// gets a Body3D (mass 2 x `segmentMass` at even positions, `segmentMass` at odd ones, linear and
// angular drag `drag`), a sprung Hinge3D to the body before it (`start`'s body for the first), a
// DynamicWireSegment and a ConstantForce3D; `end`'s hinge is joined to the last segment. The sway
// starts `animationStartDelay` seconds later.
//
// The sway, one step every `increaseWaitTime` seconds (`animate`) or every 2 seconds: the push
// `currentForce` grows by `increase` while `forward` and below `maxForce`, shrinks by `increase`
// while not `forward` and above `minForce`; at a bound one turn is scheduled after a random hold
// between `minHoldTime` and `maxHoldTime` (never a second one while one waits). Then the
// `animatedSegments` middle segments, from index segments / 2 - animatedSegments / 2, are pushed
// with (currentForce, 0, 0) for the next physics step.
#include <string>
#include <vector>

#include "engine/physics3d/body_3d.h"
#include "engine/physics3d/constant_force_3d.h"
#include "engine/reflect/type_info.h"
#include "engine/render/material.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/demos/scheduled_calls.h"

namespace dangle {

class SceneObject;

// The part of each segment that holds it up: 0.5 seconds after its first frame its constant force
// becomes (0, restingForce, 0) in world space, for good.
class DynamicWireSegment : public Component {
    DANGLE_COMPONENT(DynamicWireSegment)
public:
    static constexpr double RESTING_FORCE_DELAY = 0.5;

    static void Reflect(FieldBuilder<DynamicWireSegment>& b) {
        b.Field("restingForce", &DynamicWireSegment::restingForce)
            .Field("rb", &DynamicWireSegment::rb)
            .Field("cf", &DynamicWireSegment::cf);
    }

    float restingForce = 0.0f;
    Handle<Body3D> rb;
    Handle<ConstantForce3D> cf;

    void applyRestingForce();

protected:
    void OnFirstFrame() override;

private:
    ScheduledCalls calls_;
};

class DynamicWire : public Component {
    DANGLE_COMPONENT(DynamicWire)
public:
    static constexpr double FIXED_SWAY_PERIOD = 2.0;  // seconds between sway steps unless `animate`

    static void Reflect(FieldBuilder<DynamicWire>& b) {
        b.Field("start", &DynamicWire::start)
            .Field("end", &DynamicWire::end)
            .Field("segmentMaterial", &DynamicWire::segmentMaterial)
            .Field("simplified", &DynamicWire::simplified)
            .Field("segments", &DynamicWire::segments)
            .Field("diameter", &DynamicWire::diameter)
            .Field("segmentMass", &DynamicWire::segmentMass)
            .Field("damper", &DynamicWire::damper)
            .Field("spring", &DynamicWire::spring)
            .Field("drag", &DynamicWire::drag)
            .Field("restingForce", &DynamicWire::restingForce)
            .Field("animate", &DynamicWire::animate)
            .Field("animatedSegments", &DynamicWire::animatedSegments)
            .Field("animationStartDelay", &DynamicWire::animationStartDelay)
            .Field("minForce", &DynamicWire::minForce)
            .Field("maxForce", &DynamicWire::maxForce)
            .Field("increase", &DynamicWire::increase)
            .Field("increaseWaitTime", &DynamicWire::increaseWaitTime)
            .Field("minHoldTime", &DynamicWire::minHoldTime)
            .Field("maxHoldTime", &DynamicWire::maxHoldTime)
            .Field("forward", &DynamicWire::forward)
            .Field("reverseDirectionRequested", &DynamicWire::reverseDirectionRequested)
            .Field("distance", &DynamicWire::distance)
            .Field("segmentLength", &DynamicWire::segmentLength)
            .Field("currentForce", &DynamicWire::currentForce)
            .Field("wireSegments", &DynamicWire::wireSegments);
    }

    Handle<SceneObject> start;         // carries a Body3D; its position and forward axis start the wire
    Handle<SceneObject> end;           // carries a Hinge3D, joined to the last segment
    Material segmentMaterial;          // material of every segment (content: {"color": "#B87333", ...})
    bool simplified = false;           // box segments instead of cylinders
    int segments = 16;                 // at least 1
    float diameter = 0.1f;
    float segmentMass = 0.1f;
    float damper = 1.0f;
    float spring = 0.25f;
    float drag = 10.0f;
    float restingForce = 1.45f;
    bool animate = false;
    int animatedSegments = 4;
    float animationStartDelay = 0.55f;
    float minForce = 1.2f;
    float maxForce = 1.75f;
    float increase = 0.1f;
    float increaseWaitTime = 0.1f;
    float minHoldTime = 0.25f;
    float maxHoldTime = 0.5f;
    bool forward = true;
    bool reverseDirectionRequested = false;
    float distance = 0.0f;             // computed when built
    float segmentLength = 0.0f;        // computed when built
    float currentForce = 0.0f;
    std::vector<Handle<DynamicWireSegment>> wireSegments;

    void startAnimation();
    Routine doAnimation();
    void reverseDirection();

    // Whether the wire has been built (false before its first frame, and after a refused build).
    bool IsBuilt() const { return built_; }
    // The scheduled calls of that name still waiting ("startAnimation", "reverseDirection").
    int PendingCalls(const char* name) const { return calls_.Pending(name); }

protected:
    void OnFirstFrame() override;

private:
    bool Build();
    void SwayStep();
    void RequestTurn();

    ScheduledCalls calls_;
    RoutineHandle sway_;
    bool built_ = false;
    bool reportedOutside_ = false;
};

}  // namespace dangle
