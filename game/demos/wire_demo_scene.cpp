#include "game/demos/wire_demo_scene.h"

#include <cstdio>

#include "engine/physics3d/hinge_3d.h"
#include "engine/physics3d/primitives.h"
#include "engine/scene/scene.h"

namespace dangle {

namespace {

// A post standing on the ground with the wire's end point at its top; the point carries a
// kinematic body, so the wire hangs from something that does not fall.
SceneObject* MakePost(Scene& scene, const char* name, glm::vec3 top) {
    SceneObject* post = CreatePrimitive(scene, PrimitiveType::Box);
    post->SetName(std::string(name) + "Post");
    post->GetTransform().SetLocalScale({0.12f, top.y, 0.12f});
    // Just outside the wire, so that the segments beside it do not touch it.
    post->GetTransform().SetPosition({0.0f, top.y * 0.5f, top.z + (top.z < 0 ? -0.1f : 0.1f)});
    SceneObject* point = scene.CreateObject(name);
    point->GetTransform().SetPosition(top);
    point->Add<Body3D>()->isKinematic = true;
    return point;
}

std::string Vec(const glm::vec3& v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.3f, %.3f, %.3f)", v.x, v.y, v.z);
    return buf;
}

}  // namespace

void WireDemoScene::Build(Scene& scene) {
    // The wire runs along +z, the start's forward axis.
    SceneObject* start = MakePost(scene, "WireStart", {0.0f, WIRE_HEIGHT, -WIRE_LENGTH * 0.5f});
    SceneObject* end = MakePost(scene, "WireEnd", {0.0f, WIRE_HEIGHT, WIRE_LENGTH * 0.5f});
    end->Add<Hinge3D>();
    SceneObject* root = scene.CreateObject("DynamicWire");
    auto* wire = root->Add<DynamicWire>();
    wire->start = start;
    wire->end = end;
    wire->segmentMaterial = Material::Lit(Color(0.85f, 0.55f, 0.25f));  // copper
    wire->segmentMaterial.specular = 0.6f;
    wire_ = wire;
}

std::string WireDemoScene::Figures() const {
    const DynamicWire* w = wire_.Get();
    if (!w || !w->IsBuilt() || w->wireSegments.empty()) return "wire not built";
    auto at = [&](size_t i) -> std::string {
        const DynamicWireSegment* s = w->wireSegments[i].Get();
        return s ? Vec(s->GetTransform().Position()) : "(gone)";
    };
    const size_t n = w->wireSegments.size();
    char push[32];
    std::snprintf(push, sizeof push, "%.2f", w->currentForce);
    return std::string("push ") + push + (w->forward ? " rising" : " falling") + "  first " + at(0) + "  middle " +
           at(n / 2) + "  last " + at(n - 1);
}

}  // namespace dangle
