/*
 * Builds a chain of hinged links between two bodies. Init measures the gap between them, turns it
 * into a bounded link count and passes control to GenerateRope, which copies the template once per
 * link and joins each copy to the body before it. GenerateRope can also be called alone and then
 * uses the count already in `links`.
 */
#include "game/rope/chain.h"

#include <algorithm>
#include <cmath>

#include "engine/physics2d/hinge2d.h"
#include "engine/scene/log_context.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"

namespace dangle {

void Chain::Reflect(FieldBuilder<Chain>& b) {
    b.Field("rb1", &Chain::rb1)
        .Field("rb2", &Chain::rb2)
        .Field("linkTemplate", &Chain::linkTemplate)
        .Field("autoCalculate", &Chain::autoCalculate)
        .Field("links", &Chain::links);
}

void Chain::Init(RopeLevelHooks&) { Init(); }

void Chain::Init() {
    if (!rb1 || !rb2) {
        Log::Error("Chain.Init: rb1 and rb2 must be set", ContextOf(Object()));
        return;
    }
    const glm::vec3 a = rb1->Object().GetTransform().Position();
    const glm::vec3 b = rb2->Object().GetTransform().Position();
    // Only x and y count; a difference in depth adds no links.
    const float d = glm::length(glm::vec2(b.x - a.x, b.y - a.y));
    const float needed = LinksNeeded(d);
    // A gap of 3.3 gives 6.6, rounded to 7 links. NaN fails this comparison too, so it takes the
    // capped branch and never reaches the cast.
    if (needed <= static_cast<float>(MAX_LINK_COUNT)) {
        links = static_cast<int>(needed);
    } else {
        // Also a distance that is not finite: the count is bounded before it becomes an int.
        Log::Error("Chain: " + std::to_string(needed) + " links for a distance of " + std::to_string(d) +
                       " is more than " + std::to_string(MAX_LINK_COUNT) + "; building it with " +
                       std::to_string(MAX_LINK_COUNT),
                   ContextOf(Object()));
        links = MAX_LINK_COUNT;
    }
    GenerateRope();
}

// Nearest integer, halves to the even neighbour (the default rounding mode).
float Chain::LinksNeeded(float distance) { return std::nearbyint(2.0f * distance); }

float Chain::PlacementFraction(int i, int n) {
    // A lone link would otherwise divide by zero. With n = 5, links 0 to 4 get 0, 0.25, 0.5, 0.75
    // and 1.
    if (n <= 1) return 0.5f;
    return std::clamp(static_cast<float>(i) / static_cast<float>(n - 1), 0.0f, 1.0f);
}

void Chain::GenerateRope() {
    Scene* scene = GetScene();
    SceneObject* linkObject = linkTemplate.Get();
    if (!scene || !linkObject || !rb1 || !rb2) {
        Log::Error("Chain.GenerateRope: rb1, rb2 and linkTemplate must be set", ContextOf(Object()));
        return;
    }
    // Fewer than one link would leave nothing to hold rb2: such chains get one link.
    links = std::max(links, 1);
    const int n = links;
    Body2D* previous = rb1.Get();
    std::vector<Hinge2D*> joints;
    SceneObject* last = nullptr;
    const glm::vec2 p1 = rb1->Position();
    const glm::vec2 p2 = rb2->Position();
    for (int i = 0; i < n; ++i) {
        SceneObject* link = scene->Copy(*linkObject, &Object());
        link->GetTransform().SetEulerAngles({0.0f, 0.0f, 90.0f});
        if (Hinge2D* joint = link->Get<Hinge2D>()) {
            joint->SetConnectedBody(previous);
            joints.push_back(joint);
        }
        const glm::vec2 p = p1 + (p2 - p1) * PlacementFraction(i, n);
        link->GetTransform().SetPosition(glm::vec3(p, 0.0f));
        // Each link becomes the body the next one hangs from; the last has no successor.
        if (i < n - 1) previous = link->Get<Body2D>();
        last = link;
    }
    // `last` is set because n is at least 1. The hinge copied from the template already holds the
    // previous body, so the end needs another.
    Hinge2D* toEnd = last->Add<Hinge2D>();
    toEnd->Connect(rb2, {0.0f, 0.5f}, {0.0f, 0.0f});
    if (!joints.empty()) joints.front()->SetConnectedAnchor({0.0f, 0.0f});
}

}  // namespace dangle
