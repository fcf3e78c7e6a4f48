/*
 * Provides the scene, the level and the builder functions that the rope tests share.
 * RopeFixture::SetUp has to run before any builder is called, because bodies and ropes are
 * parented to the level object and ropes point to the fixture's segment template. MakeRope only
 * wires a rope up, BuiltRope also initializes it, and Frames then advances the scene. Layer names
 * and physics settings are global state: SetUp resets the first, and TearDown puts back default
 * values for the second.
 */
#pragma once
// A small world for rope tests: named layers, a level that records cuts, a segment template built
// in code (as the content loader would hand it over: a detached prototype), anchors, characters
// and ropes with their tubes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/physics2d/physics2d_world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "engine/time/frame_loop.h"
#include "game/rope/rope.h"
#include "game/rope/rope_level_hooks.h"
#include "game/rope/rope_renderer.h"
#include "game/rope/rope_segment_view.h"

namespace dangle::testing {

// Layer numbers, not masks: a ray needs 1u << ROPE_LAYER, which is 256.
constexpr int ROPE_LAYER = 8;
constexpr int ROPE_INPUT_DISABLE_LAYER = 9;
constexpr int BROKEN_ROPE_LAYER = 10;
constexpr int CHARACTER_LAYER = 11;

class TestLevel : public Component, public RopeLevelHooks {
    DANGLE_COMPONENT(TestLevel)
public:
    // A snapshot taken while the rope reports the cut. Later changes to the rope do not alter the
    // copied flags and count.
    struct Cut {
        Handle<Rope> rope;
        glm::vec3 position{0.0f};
        bool ropeActive = true;
        bool hasBeenCut = false;
        size_t segmentsLeft = 0;
    };
    DefaultRopeSettings settings;
    std::vector<Cut> cuts;

    Component& HostComponent() override { return *this; }
    // Returns the address of the member, so a test can assign level->settings and have callers
    // read the new values.
    const DefaultRopeSettings* GetDefaultRopeSettings() const override { return &settings; }
    void OnRopeCut(Rope& rope, glm::vec3 position) override {
        cuts.push_back({&rope, position, rope.Object().ActiveInTree(), rope.hasBeenCut, rope.ropeSegments.size()});
    }
};

// Body values for the segment template. Tests compare against the defaults, for instance to see
// that lengthening replaces the drag of 1.
struct SegmentValues {
    float mass = 0.2f;
    float linearDrag = 1.0f;
    float angularDrag = 1.0f;
};

// Stands for the renderer of a window: a scene with it is drawn (Scene::IsDrawn) while `drawing`.
struct SeenScene : SceneSystem {
    SeenScene() = default;
    explicit SeenScene(Scene&) {}
    bool Draws() const override { return drawing; }
    // Read at each call of Draws, so a test can change it while the scene runs.
    bool drawing = true;
};

class RopeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (drawn) scene.AddSystem<SeenScene>();
        // Layer definitions outlive a single test, so names left by an earlier one are cleared
        // before these are defined.
        Layers::Reset();
        Layers::Define(ROPE_LAYER, "Rope");
        Layers::Define(ROPE_INPUT_DISABLE_LAYER, "Rope Input Disable");
        Layers::Define(BROKEN_ROPE_LAYER, "Broken Rope");
        Layers::Define(CHARACTER_LAYER, "Character");
        Physics2DSettings s;
        // Both rope layers stop colliding with every layer, themselves included, so only joints
        // act between a hanging rope and its character. The broken-rope layer keeps its default.
        for (int l = 0; l < Layers::COUNT; ++l) {
            s.SetCollision(ROPE_LAYER, l, false);
            s.SetCollision(ROPE_INPUT_DISABLE_LAYER, l, false);
        }
        // Replaces the global settings as a whole, before the first body is made.
        Physics2DSettings::Global() = s;
        segmentTemplate = MakeSegmentTemplate(SegmentValues{});
        levelObject = scene.CreateObject("Level");
        level = levelObject->Add<TestLevel>();
    }
    void TearDown() override {
        // Without this the switched-off collisions would carry over into other tests of the same
        // process.
        Physics2DSettings::Global() = Physics2DSettings{};
    }

    // The caller owns the returned object, which belongs to no scene; ropes only borrow it.
    static std::unique_ptr<SceneObject> MakeSegmentTemplate(const SegmentValues& values) {
        auto root = std::make_unique<SceneObject>("Segment");
        root->SetLayer(ROPE_LAYER);
        auto* body = root->Add<Body2D>();
        body->SetMass(values.mass);
        body->SetLinearDrag(values.linearDrag);
        body->SetAngularDrag(values.angularDrag);
        root->Add<Hinge2D>();
        root->Add<RopeSegmentView>();
        auto collider = std::make_unique<SceneObject>("Collider");
        collider->SetLayer(ROPE_LAYER);
        auto* c = collider->Add<Collider2D>();
        c->SetSize({0.3f, 1.0f});
        // Half the height, so the box reaches from the segment's origin up to y = 1 and its centre
        // lies at 0.5.
        c->SetOffset({0.0f, 0.5f});
        root->AddChild(std::move(collider));
        return root;
    }

    // Static, so it holds the rope's weight without moving. The scene keeps the object; the
    // returned pointer is borrowed.
    Body2D* Anchor(glm::vec2 at, const std::string& name = "Anchor") {
        SceneObject* o = scene.CreateObject(name, levelObject);
        o->GetTransform().SetPosition({at, 0});
        auto* b = o->Add<Body2D>();
        b->SetBodyType(BodyType2D::Static);
        return b;
    }

    // A character: a dynamic body with a free hinge of its own, a collider child with a child.
    Body2D* Character(glm::vec2 at, float mass = 1.0f, const std::string& name = "Character") {
        SceneObject* o = scene.CreateObject(name, levelObject);
        o->SetLayer(CHARACTER_LAYER);
        o->SetTag("Ball");
        o->GetTransform().SetPosition({at, 0});
        auto* b = o->Add<Body2D>();
        b->SetMass(mass);
        b->SetLinearDrag(0.5f);
        b->SetAngularDrag(1.0f);
        o->Add<Hinge2D>();
        SceneObject* model = scene.CreateObject("Model", o);
        model->SetLayer(CHARACTER_LAYER);
        auto* c = model->Add<Collider2D>();
        c->SetShape(ColliderShape2D::Circle);
        c->SetRadius(0.4f);
        // A second level below the body lets tests tell direct children from deeper descendants.
        scene.CreateObject("Detail", model)->SetLayer(CHARACTER_LAYER);
        return b;
    }

    // The rope is not initialized yet, so a caller can still change fields, such as the template,
    // before calling Init.
    Rope* MakeRope(Body2D* start, Body2D* end, const std::string& name = "Rope") {
        SceneObject* o = scene.CreateObject(name, levelObject);
        auto* rope = o->Add<Rope>();
        rope->startObject = start;
        rope->endObject = end;
        // A plain pointer: the fixture keeps ownership, and the template has to stay alive while
        // ropes may copy from it.
        rope->segmentTemplate = segmentTemplate.get();
        rope->radius = 0.05f;
        SceneObject* tube = scene.CreateObject("Tube", o);
        // The tube starts switched off, and nothing in this function turns it on.
        tube->SetActive(false);
        auto* renderer = tube->Add<RopeRenderer>();
        tube->Add<MeshFilter>();
        renderer->meshRenderer = tube->Add<MeshRenderer>();
        rope->ropeRenderer1 = renderer;
        return rope;
    }

    Rope* BuiltRope(Body2D* start, Body2D* end, const std::string& name = "Rope") {
        Rope* r = MakeRope(start, end, name);
        r->Init(level->settings);
        return r;
    }

    // Thirty frames make half a second of game time.
    void Frames(int n) { loop.RunFrames(n, 1.0f / 60.0f); }
    Physics2DWorld& World() { return scene.System<Physics2DWorld>(); }

    bool drawn = true;  // set before SetUp: whether the scene is drawn, as in a window
    Scene scene;
    // Built from the scene, so it has to be declared after it: members are initialized in order of
    // declaration.
    FrameLoop loop{scene};
    std::unique_ptr<SceneObject> segmentTemplate;
    SceneObject* levelObject = nullptr;
    TestLevel* level = nullptr;
};

}  // namespace dangle::testing
