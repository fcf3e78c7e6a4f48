/*
 * Builds a showcase scene for the renderer and animates it with small components. Build places the
 * camera and shapes from ShapesDemoLayout, then adds the rope, fountain, comet and overlay. Orbit
 * and RopeSway compute positions straight from the scene clock and not from the previous frame, so
 * the picture at a given time does not depend on the frame rate. Configure has to run before
 * Build, which copies the blur into the overlay.
 */
#include "shapes_demo_scene.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/render/camera.h"
#include "engine/render/debug_lines.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/render/trail_renderer.h"
#include "engine/scene/scene.h"
#include "game/rope/rope_renderer.h"

namespace dangle {

namespace {

// Moves its object round an ellipse in the x-y plane, once every `period` seconds.
class Orbit : public Component {
    DANGLE_COMPONENT(Orbit)
public:
    glm::vec3 centre{0.0f};
    glm::vec2 radius{1.0f};
    float period = 2.5f;

protected:
    void OnFrame() override {
        // The angle is 0 at time 0, which puts the object at centre plus radius.x. With a period
        // of 2.5 s it reaches the top of the ellipse after 0.625 s.
        const float a = glm::two_pi<float>() * static_cast<float>(GetScene()->Clock().time) / period;
        GetTransform().SetPosition(centre + glm::vec3(std::cos(a) * radius.x, std::sin(a) * radius.y, 0.0f));
    }
};

// Draws the debug circle around the sphere in every frame.
class DebugCircle : public Component {
    DANGLE_COMPONENT(DebugCircle)
public:
    float radius = 1.0f;

protected:
    void OnFrame() override {
        // The sphere has a radius of 1, so its nearest point to the camera is at z = -1. Moving
        // the circle 1.2 towards the camera keeps the sphere from hiding it.
        GetScene()->System<DebugLines>().Circle(GetTransform().Position() + glm::vec3(0, 0, -1.2f), {0, 0, 1}, radius,
                                                Color(1, 1, 1, 1));
    }
};

// Sways a chain of points below an anchor and hands it to the tube renderer every frame.
class RopeSway : public Component {
    DANGLE_COMPONENT(RopeSway)
public:
    Handle<SceneObject> ball;

protected:
    void OnFrame() override {
        using L = ShapesDemoLayout;
        const float t = static_cast<float>(GetScene()->Clock().time);
        // Swings 0.2 radians to either side, one full sway taking about 3.7 s.
        const float swing = 0.2f * std::sin(t * 1.7f);
        std::vector<glm::vec3> points;
        const int n = 14;
        for (int i = 0; i < n; ++i) {
            // Runs from 0 at the anchor to exactly 1 at the last point, hence the division by n -
            // 1.
            const float u = static_cast<float>(i) / static_cast<float>(n - 1);
            // Bends more towards its lower end, as a swinging rope with a weight does.
            points.push_back(L::ROPE_TOP + glm::vec3(std::sin(swing * u * (1.0f + 0.3f * u)) * L::ROPE_LENGTH * u,
                                                     -L::ROPE_LENGTH * u * std::cos(swing * u), 0.0f));
        }
        RopeRenderer* tube = Object().Get<RopeRenderer>();
        // The mesh is generated once and updated from then on, with the same point count, radius
        // and sides in both calls.
        if (tube->isInitialized) tube->UpdateMesh(points, 360.0f, L::ROPE_RADIUS, 6, 0);
        else tube->GenerateMesh(points, 360.0f, L::ROPE_RADIUS, 6, 0);
        // The ball hangs 0.2 below the last point, slightly less than its radius of 0.225, so the
        // rope end is hidden inside it. If the ball is gone, the rope sways on without it.
        if (SceneObject* b = ball.Get()) b->GetTransform().SetPosition(points.back() + glm::vec3(0, -0.2f, 0));
    }
};

// The 2D part of the showcase: a title panel, a checkered image and a row of slots.
class ShapesOverlay : public Component {
    DANGLE_COMPONENT(ShapesOverlay)
public:
    float blur = 0.0f;

protected:
    void OnLateFrame() override {
        Renderer* renderer = GetScene()->GetSystem<Renderer>();
        std::shared_ptr<Font> font = Font::Default();
        // Without a renderer, as in a headless run, there is nothing to draw on.
        if (!renderer) return;
        renderer->settings.sceneBlur = blur;
        using L = ShapesDemoLayout;
        DrawList2D& ui = renderer->Overlay();
        // Laid out for a 540 x 960 view, scaled to the view there is.
        const float k = static_cast<float>(Service<Screen>::Get().Width()) / 540.0f;
        // Only the width sets the scale, for both axes, so shapes keep their proportions. A view
        // 1080 wide gives k = 2 and puts the slots at y = 1740, whatever the height.
        ui.SetTransform(glm::mat3(glm::vec3(k, 0, 0), glm::vec3(0, k, 0), glm::vec3(0, 0, 1)));
        ui.RoundedRect(L::PANEL_MIN, L::PANEL_MAX, L::PANEL, 30.0f);
        if (font) ui.TextInBox(*font, "Dangle", L::PANEL_MIN, L::PANEL_MAX, 52.0f, L::TEXT);
        // The image is made on the first draw and kept, so later frames reuse it.
        if (!checker_) {
            auto img = std::make_shared<Image>(64, 64);
            // Integer division groups pixels into tiles of 16, four by four. Tile (0, 0) has an
            // even sum and is dark, tile (1, 0) is white.
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    img->Set(x, y, ((x / 16 + y / 16) % 2) ? Color(1, 1, 1) : Color(0.15f, 0.15f, 0.2f));
            checker_ = img;
        }
        ui.DrawImage({460, 20}, {524, 84}, checker_, Color(1, 1, 1), 14.0f);
        for (int i = 0; i < 7; ++i) {
            const glm::vec2 min = L::SlotMin(i);
            // Drawn before the slot and 4 units larger on each side, this stays visible as a
            // frame. Its corner radius is 12 + 4, so the frame is equally wide round the corners.
            ui.RoundedRect(min - glm::vec2(4.0f), min + glm::vec2(L::SLOT_SIZE + 4.0f), Color(1, 1, 1, 0.85f), 16.0f);
            ui.RoundedRect(min, min + glm::vec2(L::SLOT_SIZE), L::SLOT_COLORS[static_cast<size_t>(i)], 12.0f);
        }
        // The overlay is shared, so the scale must not carry over to what is drawn on it next.
        ui.ResetTransform();
    }

private:
    ImageRef checker_;
};

// Returns the object so that the caller can adjust the material or add components. The Euler
// angles are in degrees.
SceneObject* Shape(Scene& scene, const char* name, PrimitiveMesh mesh, glm::vec3 at, glm::vec3 scale,
                   glm::vec3 euler, Color color) {
    SceneObject* o = scene.CreateObject(name);
    o->GetTransform().SetPosition(at);
    o->GetTransform().SetLocalScale(scale);
    o->GetTransform().SetLocalEulerAngles(euler);
    o->Add<MeshFilter>()->mesh = SharedPrimitiveMesh(mesh);
    o->Add<MeshRenderer>()->material = Material::Lit(color);
    return o;
}

}  // namespace

void ShapesDemoScene::Build(Scene& scene) {
    // Kept as a plain pointer for Figures, so the scene must outlive any later call to it.
    scene_ = &scene;
    using L = ShapesDemoLayout;
    SceneObject* cam = scene.CreateObject("Main Camera");
    cam->SetTag(Camera::MAIN_CAMERA_TAG);
    cam->GetTransform().SetPosition(L::CAMERA);
    cam->Add<Camera>()->fieldOfView = L::FIELD_OF_VIEW;

    SceneObject* sphere = Shape(scene, "Sphere", PrimitiveMesh::Sphere, L::SPHERE, glm::vec3(L::SPHERE_DIAMETER),
                                {0, 0, 0}, L::RED);
    sphere->Get<MeshRenderer>()->material.specular = 0.5f;
    // Half the diameter plus a gap of 0.15 gives a circle of radius 1.15.
    sphere->Add<DebugCircle>()->radius = 0.5f * L::SPHERE_DIAMETER + 0.15f;
    Shape(scene, "Box", PrimitiveMesh::Box, L::BOX, glm::vec3(1.5f), {25, 35, 0}, L::GREEN);
    Shape(scene, "Cylinder", PrimitiveMesh::Cylinder, L::CYLINDER, {1.3f, 0.9f, 1.3f}, {15, 0, 0}, L::BLUE);
    Shape(scene, "Capsule", PrimitiveMesh::Capsule, L::CAPSULE, {1.2f, 1.0f, 1.2f}, {0, 0, 25}, L::YELLOW);
    Shape(scene, "Floor", PrimitiveMesh::Plane, {0, -3.3f, 0}, glm::vec3(1.0f), {0, 0, 0}, Color(0.55f, 0.56f, 0.62f));
    SceneObject* card = Shape(scene, "Card", PrimitiveMesh::Quad, {0, 0.9f, 2.0f}, {2.2f, 1.2f, 1.0f}, {0, 0, 0},
                              Color(1.0f, 1.0f, 1.0f, 0.35f));
    card->Get<MeshRenderer>()->material.transparent = true;
    card->Get<MeshRenderer>()->material.lit = false;

    Shape(scene, "Anchor", PrimitiveMesh::Box, L::ROPE_TOP + glm::vec3(0, 0.15f, 0), glm::vec3(0.4f), {0, 0, 0},
          Color(0.35f, 0.36f, 0.42f));
    // The place given here is provisional: RopeSway moves the ball to the rope's end on its first
    // frame.
    SceneObject* ball = Shape(scene, "Weight", PrimitiveMesh::Sphere, L::ROPE_TOP, glm::vec3(0.45f), {0, 0, 0},
                              Color(0.95f, 0.55f, 0.15f));
    SceneObject* rope = scene.CreateObject("Rope");
    // Stays without a mesh for now, since RopeSway has the tube generated from its first set of
    // points.
    rope->Add<MeshFilter>();
    Material ropeLook = Material::Lit(L::ROPE);
    ropeLook.specular = 0.15f;
    rope->Add<MeshRenderer>()->material = ropeLook;
    rope->Add<RopeRenderer>();
    rope->Add<RopeSway>()->ball = ball;

    SceneObject* fountain = scene.CreateObject("Fountain");
    fountain->GetTransform().SetPosition({0.0f, 0.4f, -0.5f});
    auto* ps = fountain->Add<ParticleSystem>();
    ps->burstCount = 30;
    // With lifetimes of 0.8 to 1.4 s, 45 particles a second keep roughly 36 to 63 alive once the
    // opening burst has faded.
    ps->emissionRate = 45.0f;
    ps->lifetime = {0.8f, 1.4f};
    ps->speed = {1.2f, 2.4f};
    ps->size = {0.18f, 0.32f};
    ps->endSize = 0.2f;
    ps->spread = 25.0f;
    ps->gravity = {0.0f, -2.5f, 0.0f};
    ps->startColor = Color(1.0f, 0.80f, 0.20f, 1.0f);
    ps->endColor = Color(0.95f, 0.20f, 0.10f, 0.0f);
    ps->Play();

    SceneObject* comet = scene.CreateObject("Comet");
    auto* orbit = comet->Add<Orbit>();
    orbit->centre = {0.0f, -2.5f, -1.0f};
    orbit->radius = {1.6f, 0.45f};
    auto* trail = comet->Add<TrailRenderer>();
    trail->time = 0.6f;
    trail->startWidth = 0.22f;
    trail->startColor = Color(0.6f, 0.95f, 1.0f, 0.95f);
    trail->endColor = Color(0.3f, 0.5f, 1.0f, 0.0f);
    // This is where Orbit puts the comet at time 0. Left at the origin, it would jump on the first
    // frame and the trail could show a streak.
    comet->GetTransform().SetPosition(orbit->centre + glm::vec3(orbit->radius.x, 0, 0));

    scene.System<DebugLines>().enabled = true;
    scene.CreateObject("Overlay")->Add<ShapesOverlay>()->blur = blur_;
}

std::string ShapesDemoScene::Configure(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--blur") return "unexpected argument \"" + args[i] + "\"";
        if (i + 1 >= args.size()) return "--blur needs a number of pixels";
        char* end = nullptr;
        const float v = std::strtof(args[++i].c_str(), &end);
        // An empty argument needs its own test, because strtof then leaves end on the terminator
        // as if all had been read. The check on end refuses "5px", and the negated range refuses
        // NaN, for which both comparisons are false.
        if (args[i].empty() || *end != '\0' || !(v >= 0.0f && v <= 100.0f))
            return "--blur: expected pixels from 0 to 100, got \"" + args[i] + "\"";
        blur_ = v;
    }
    return {};
}

// Reports 0 particles before Build has run or when the scene has no particle system.
std::string ShapesDemoScene::Figures() const {
    const ParticleSystem* ps = scene_ ? scene_->Find<ParticleSystem>() : nullptr;
    return "particles " + std::to_string(ps ? ps->AliveCount() : 0);
}

}  // namespace dangle
