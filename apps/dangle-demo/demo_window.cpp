/*
 * Runs a demo scene in a window, adding what the scene does not bring itself. The runner that
 * DemoWindow returns opens the window, dresses the scene, attaches it and hands Run a callback
 * that keeps the morph meshes current, ends a timed run and draws the figures.
 * InstallDemoPrimitiveLooks works apart from this: it sets a hook for primitives made later, so it
 * has to be called before a scene is built.
 */
#include "demo_window.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "engine/physics3d/primitives.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "game/demos/mesh_demo.h"

namespace dangle {

namespace {

// Where each scene is seen from when it brings no camera of its own.
struct View {
    glm::vec3 eye;
    glm::vec3 target;
    float floorY;  // a floor under the scene; NaN for none
};

// A name without a view of its own is seen from 10 units in front of the x-y plane, with no floor.
View ViewFor(const std::string& name) {
    if (name == "wire") return {{7.6f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.0f};
    if (name == "morph") return {{0.0f, 2.2f, -9.5f}, {0.0f, 0.0f, 0.0f}, -1.6f};
    return {{0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 0.0f}, std::nanf("")};
}

void Dress(Scene& scene, const std::string& name) {
    const View view = ViewFor(name);
    // The floor hangs on this test too: a scene with its own camera gets neither, while the morph
    // looks below are added either way.
    if (!Camera::Main(scene)) {
        SceneObject* cam = scene.CreateObject("Main Camera");
        cam->SetTag(Camera::MAIN_CAMERA_TAG);
        cam->GetTransform().SetPosition(view.eye);
        cam->GetTransform().LookAt(view.target);
        cam->Add<Camera>();
        // NaN compares unequal even to itself, so an ordinary comparison could not tell that no
        // floor is wanted.
        if (!std::isnan(view.floorY)) {
            SceneObject* floor = scene.CreateObject("Floor");
            floor->GetTransform().SetPosition({0.0f, view.floorY, 0.0f});
            floor->GetTransform().SetLocalScale(glm::vec3(2.0f));
            floor->Add<MeshFilter>()->mesh = SharedPrimitiveMesh(PrimitiveMesh::Plane);
            floor->Add<MeshRenderer>()->material = Material::Lit(Color(0.56f, 0.60f, 0.55f));
            floor->Get<MeshRenderer>()->material.specular = 0.05f;
        }
    }
    for (MeshDemo* morph : scene.FindAll<MeshDemo>()) {
        // A morph that already has a filter keeps its own look. A new filter stays without a mesh
        // until FollowMorphMeshes supplies it.
        if (morph->Object().Get<MeshFilter>()) continue;
        morph->Object().Add<MeshFilter>()->dynamic = true;
        Material m = Material::Lit(Color(0.20f, 0.70f, 0.75f));
        m.specular = 0.6f;
        morph->Object().Add<MeshRenderer>()->material = m;
    }
}

// The morph mesh appears on the morph's first frame, and is reshaped in place after that.
void FollowMorphMeshes(Scene& scene) {
    for (MeshDemo* morph : scene.FindAll<MeshDemo>())
        if (MeshFilter* f = morph->Object().Get<MeshFilter>(); f && f->mesh != morph->currentMesh)
            f->mesh = morph->currentMesh;
}

void DrawFigures(Renderer& renderer, const std::string& name, const std::string& figures) {
    std::shared_ptr<Font> font = Font::Default();
    if (!font) return;
    DrawList2D& ui = renderer.Overlay();
    const float w = static_cast<float>(Service<Screen>::Get().Width());
    const float h = static_cast<float>(Service<Screen>::Get().Height());
    const std::string text = name + ": " + figures;
    // A view 960 high gives 20 px; below 672 the minimum of 14 px holds.
    float px = std::max(14.0f, h / 48.0f);
    glm::vec2 size = font->Measure(text, px);
    if (size.x > w - 3.0f * px) {  // long figures get smaller letters (down to 9 px), then are cut
        // Text width grows with letter size, so scaling by room over width makes it fit: with w
        // 540 and px 20, a text 960 wide has 480 of room and drops to 10 px.
        px = std::max(9.0f, px * (w - 3.0f * px) / size.x);
        size = font->Measure(text, px);
    }
    // Leaves px of padding on each side of the text, and at least 4 pixels free at both edges of
    // the view.
    const float width = std::min(size.x + 2.0f * px, w - 8.0f);
    const glm::vec2 min((w - width) * 0.5f, h * 0.115f), max(min.x + width, min.y + px * 1.6f);
    ui.RoundedRect(min, max, Color(0, 0, 0, 0.45f), px * 0.8f);
    ui.PushClip(min, max);
    ui.TextInBox(*font, text, min, max, px, Color(1, 1, 1, 0.95f));
    ui.PopClip();
}

}  // namespace

void InstallDemoPrimitiveLooks() {
    SetPrimitiveDressing([](SceneObject& o, PrimitiveType type) {
        Material m;
        PrimitiveMesh mesh = PrimitiveMesh::Box;
        switch (type) {
            case PrimitiveType::Sphere:
                mesh = PrimitiveMesh::Sphere;
                m = Material::Lit(Color(0.90f, 0.35f, 0.30f));
                m.specular = 0.5f;
                break;
            case PrimitiveType::Box:
                mesh = PrimitiveMesh::Box;
                m = Material::Lit(Color(0.62f, 0.64f, 0.70f));
                break;
            case PrimitiveType::Cylinder:
                mesh = PrimitiveMesh::Cylinder;
                m = Material::Lit(Color(0.85f, 0.55f, 0.25f));  // copper, like a wire
                m.specular = 0.6f;
                break;
        }
        // Mesh and material are tested apart, so an object that already has one of them keeps it
        // and gets only the other.
        if (!o.Get<MeshFilter>()) o.Add<MeshFilter>()->mesh = SharedPrimitiveMesh(mesh);
        if (!o.Get<MeshRenderer>()) o.Add<MeshRenderer>()->material = m;
    });
}

DemoWindowRunner DemoWindow(AppWindow::Options options) {
    // The options are captured by copy because the runner is called after DemoWindow has returned.
    return [options](Scene& scene, DemoScene& demo, const DemoRunOptions& run) -> int {
        AppWindow::Options o = options;
        o.title = "dangle-demo " + run.name;
        std::string problem;
        std::unique_ptr<AppWindow> window = AppWindow::Open(o, problem);
        if (!window) {
            std::cerr << "dangle-demo: " << problem << "; --headless runs the scene without a window\n";
            return AppWindow::EXIT_NO_WINDOW;
        }
        Dress(scene, run.name);
        window->Attach(scene);
        std::string figures = demo.Figures();
        double nextFigures = 0.5;
        const int code = window->Run(scene, [&] {
            FollowMorphMeshes(scene);
            const double now = scene.Clock().time;
            // The small tolerance ends the run on the intended frame when summed frame times land
            // just short, as 4.9999999999 for 5. Without a given time the callback never asks to
            // close.
            if (run.secondsGiven && now >= run.seconds - 1e-9) window->RequestClose();
            if (now >= nextFigures) {
                figures = demo.Figures();
                nextFigures = now + 0.5;
            }
            DrawFigures(*window->GetRenderer(), run.name, figures);
        });
        scene.DestroyAll();  // sound sources stop while the device is still open
        return code;
    };
}

}  // namespace dangle
