// The level's side of the connectivity graph: building it from the finished level, and after each
// cut removing the cut rope's edge and letting fall whatever no longer reaches an anchor.
#include <algorithm>

#include "engine/physics2d/hinge2d.h"
#include "engine/scene/log_context.h"
#include "engine/scene/scene.h"
#include "engine/services/log.h"
#include "game/level/fixed_point_view.h"
#include "game/level/level_trace.h"
#include "game/level/level_view.h"
#include "game/rope/chain.h"

namespace dangle {
namespace {

// Compares by address. An empty handle would match a null `body`, so the caller tests for null
// first.
bool Contains(const std::vector<Handle<Body2D>>& list, const Body2D* body) {
    for (const auto& h : list)
        if (h.Get() == body) return true;
    return false;
}

}  // namespace

// Builds the graph afresh: characters and free joints become nodes, then rope ends that are not
// nodes yet, then ropes and chains become edges. Rebuild comes last because connectivity has to be
// worked out from the finished lists.
void LevelView::UpdateGraph() {
    Log::Info("UpdateGraph");
    SceneObject& level = Object();
    characterList.clear();
    for (CharacterColorView* c : level.FindAllInTree<CharacterColorView>(false)) characterList.emplace_back(c);
    const auto joints = level.FindAllInTree<DynamicJointView>(false);

    graphBuilder = std::make_unique<GraphBuilder>();
    graphBuilder->Init();
    for (const auto& h : characterList) {
        CharacterColorView* c = h.Get();
        // A character without a body gets no node but stays in characterList, so a later cut still
        // visits it and finds it unconnected.
        if (Body2D* body = c ? c->Object().Get<Body2D>() : nullptr) graphBuilder->AddNode(*body);
        else if (c) Log::Error("UpdateGraph: a character without a 2D body is left out", ContextOf(c->Object()));
    }
    for (DynamicJointView* j : joints) {
        if (Body2D* body = j->Object().Get<Body2D>()) {
            graphBuilder->AddNode(*body);
            Log::Info("Dynamic Joint added " + j->Object().Name(), ContextOf(j->Object()));
        } else {
            Log::Error("UpdateGraph: a dynamic joint without a 2D body is left out", ContextOf(j->Object()));
        }
    }

    ropeList.clear();
    for (Rope* r : level.FindAllInTree<Rope>(false)) ropeList.emplace_back(r);
    // Anchors are collected from rope ends alone: a body with FixedPointView that no rope touches
    // is not listed. Two ropes on one anchor list it once.
    fixedPoint.clear();
    for (const auto& h : ropeList) {
        Rope* rope = h.Get();
        if (!rope) continue;
        Body2D* ends[2] = {rope->startObject.Get(), rope->endObject.Get()};
        for (Body2D* end : ends)
            if (end && end->Object().Get<FixedPointView>() && !Contains(fixedPoint, end)) fixedPoint.emplace_back(end);
        // Characters and free joints are nodes already and ropes can share an end, so without this
        // test a body would enter the node list twice.
        for (Body2D* end : ends)
            if (end && !graphBuilder->HasNode(end)) graphBuilder->AddNode(*end);
        graphBuilder->edgeViews.push_back(GraphBuilder::EdgeView::Make(rope, ends[0], ends[1]));
    }
    // A chain's edge has no rope, so the search for a cut rope cannot match it and it goes on
    // carrying connectivity.
    for (Chain* chain : level.FindAllInTree<Chain>(false))
        graphBuilder->edgeViews.push_back(GraphBuilder::EdgeView::Make(nullptr, chain->rb1.Get(), chain->rb2.Get()));

    graphBuilder->Rebuild();
    for (const std::string& problem : graphBuilder->Problems()) Log::Error("UpdateGraph: " + problem, ContextOf(level));
}

// Answers false without a graph, for a null body and for a body that is no node; callers treat all
// three as hanging from nothing.
bool LevelView::IsConnectedWithFixedPoint(const Body2D* body) const {
    if (!graphBuilder || !body) return false;
    const int at = graphBuilder->IndexOf(body);
    if (at < 0) return false;
    for (const auto& anchor : fixedPoint)
        if (graphBuilder->IsConnectedIndex(at, graphBuilder->IndexOf(anchor.Get()))) return true;
    return false;
}

// With both ends present, one that reaches an anchor is enough. With a single end, that end
// decides, and an edge with no ends counts as loose.
bool LevelView::CheckPointIsConnectedWithFixedPoint(const GraphBuilder::EdgeView& edge) const {
    const Body2D* a = edge.p1.Get();
    const Body2D* b = edge.p2.Get();
    if (!a && !b) return false;
    if (a && b) return IsConnectedWithFixedPoint(a) || IsConnectedWithFixedPoint(b);
    return IsConnectedWithFixedPoint(a ? a : b);
}

// Example: an anchor holds A by rope 1, and A holds B by rope 2. Cutting rope 1 removes its edge;
// neither end of rope 2 reaches the anchor any more, so rope 2 drops and both A and B lose their
// hinges.
void LevelView::UpdateGraphOnRopCut(Rope& rope) {
    // Asked once, so that the message strings in the loop are not built when nobody listens.
    const bool logged = Log::Listened();
    if (logged) Log::Info("UpdateGraphOnRopCut", ContextOf(rope.Object()));
    if (!graphBuilder) {
        Log::Error("UpdateGraphOnRopCut: the level has no graph yet; " + rope.Object().Name() + " changes nothing",
                   ContextOf(rope.Object()));
        return;
    }
    auto& edges = graphBuilder->edgeViews;
    auto it = std::find_if(edges.begin(), edges.end(),
                           [&](const GraphBuilder::EdgeView& e) { return e.ropeSegmentView.Get() == &rope; });
    if (it == edges.end()) {
        // Only ropes that exist when the level has set itself up are edges; a later one falls with
        // its own cut and changes nothing else here.
        Log::Error("UpdateGraphOnRopCut: " + rope.Object().Name() + " is not in the graph; nothing else changes",
                   ContextOf(rope.Object()));
        return;
    }
    // The edge must go before Rebuild, or the cut rope would still connect its ends. The loop
    // below no longer meets this rope, so it is dropped here by itself.
    edges.erase(it);
    rope.ChangeRopePysicsForDrop();
    graphBuilder->Rebuild();

    // Loose edges stay in the list, so a later cut can call ChangeRopePhysicsForDrop on the same
    // rope again. Chain edges have no rope and are passed over.
    for (const auto& edge : edges) {
        if (CheckPointIsConnectedWithFixedPoint(edge)) continue;
        if (Rope* r = edge.ropeSegmentView.Get()) r->ChangeRopePysicsForDrop();
    }

    Scene* scene = GetScene();
    const LevelTrace& trace = LevelTrace::Of(scene);
    for (const auto& h : characterList) {
        CharacterColorView* c = h.Get();
        if (!c || c->Object().IsDestroyQueued()) continue;
        SceneObject& go = c->Object();
        if (logged) Log::Info("Checking " + go.Name(), ContextOf(go));
        Body2D* body = go.Get<Body2D>();
        if (IsConnectedWithFixedPoint(body)) continue;
        // Set before the hinge is looked up, so that a body without one gets the drop gravity as
        // well.
        if (body) body->SetGravityScale(Rope::DROP_GRAVITY_SCALE);
        Hinge2D* joint = go.Get<Hinge2D>();
        // After its hinge is gone, a character stops here on later cuts, which keeps the drop
        // trace and the reveal from repeating.
        if (!joint) continue;
        if (logged) Log::Info("Joint removed for " + go.Name(), ContextOf(go));
        scene->Destroy(joint);
        if (trace.Enabled()) trace.Emit("drop", {{"object", go.Name()}});
        if (c->isBlack) {
            c->isBlack = false;
            if (trace.Enabled())
                trace.Emit("reveal", {{"object", go.Name()}, {"colour", ColorName(c->characterColorType)}, {"where", "falling"}});
            StartRoutine(Object(), GameLogic::RevealInstantBlackCharacterAnimation(Handle<CharacterColorView>(c)));
        }
    }
}

}  // namespace dangle
