/*
 * Turns a running level into plain data indexed by integers. Read starts a headless session in a
 * scratch directory, steps it until the level is set up, then hands the level to FromLevel. There
 * the graph fixes the node numbers, and edges are stored in graph order so that pipes can refer to
 * them by index. Pipes must come after edges, because reading a pipe changes the armed flag of
 * edges already stored. The size limits are checked last, on the filled model.
 */
#include "game/design/level_model.h"

#include <unistd.h>

#include <map>

#include "game/session/game_session.h"
#include "engine/physics2d/body2d.h"
#include "game/level/level_view.h"
#include "game/level/runtime_rope_character_generator.h"
#include "game/merge/character_color_view.h"
#include "game/rope/rope.h"
#include "game/session/scratch_dir.h"

namespace dangle {
namespace fs = std::filesystem;

namespace {

// The rope's path below the level object.
std::string PathBelow(const SceneObject& level, const SceneObject& o) {
    const std::string full = o.Path();
    const std::string root = level.Path() + "/";
    // The slash added to the root keeps a sibling with a longer name from matching: with root
    // "Level/", "Level/Left/Rope" gives "Left/Rope", while "Level2/Rope" comes back whole.
    return full.rfind(root, 0) == 0 ? full.substr(root.size()) : full;
}

}  // namespace

std::optional<LevelModel> LevelModel::FromLevel(const LevelView& level, std::string& problem) {
    const GraphBuilder* graph = level.Graph();
    if (!graph || !level.gameLogic) {
        problem = "the level has not set itself up";
        return std::nullopt;
    }
    LevelModel m;
    m.nodeCount = static_cast<int>(graph->node.size());
    m.anchor.assign(static_cast<size_t>(m.nodeCount), false);
    for (const auto& h : level.fixedPoint) {
        const int i = graph->IndexOf(h.Get());
        if (i >= 0) m.anchor[static_cast<size_t>(i)] = true;
    }
    const SceneObject& root = level.Object();
    // Names are counted in a pass of their own, since the first of two ropes with the same name
    // must already get its path instead of the bare name.
    std::map<std::string, int> nameCount;
    for (const auto& e : graph->edgeViews)
        if (const Rope* r = e.ropeSegmentView.Get()) ++nameCount[r->Object().Name()];
    std::map<const Rope*, int> edgeOfRope;
    for (const auto& e : graph->edgeViews) {
        Edge edge;
        edge.a = graph->IndexOf(e.p1.Get());
        edge.b = graph->IndexOf(e.p2.Get());
        // An edge with no rope view counts as a chain even when it is not flagged as one; its rope
        // name then stays empty and it gets no entry in edgeOfRope.
        edge.chain = e.isChain || !e.ropeSegmentView;
        if (const Rope* r = e.ropeSegmentView.Get()) {
            edge.rope = nameCount[r->Object().Name()] > 1 ? PathBelow(root, r->Object()) : r->Object().Name();
            edge.pipeId = r->pipeId;
            edgeOfRope[r] = static_cast<int>(m.edges.size());
        }
        m.edges.push_back(std::move(edge));
    }
    for (const auto& h : level.runtimeRopeCharacterGenerator) {
        const RuntimeRopeCharacterGenerator* p = h.Get();
        if (!p) continue;
        Pipe pipe;
        pipe.id = p->pipeId;
        pipe.activated = p->isPipeActivatedToGenerate;
        // The counter is the index of the last character still in the pipe, so 2 means three
        // characters and -1 an empty pipe.
        pipe.count = p->counter + 1;
        if (const Body2D* anchor = p->fixedPoint.Get()) pipe.mouthY = anchor->Object().GetTransform().Position().y;
        for (const auto& rh : p->Ropes()) {
            auto it = edgeOfRope.find(rh.Get());
            const int e = it == edgeOfRope.end() ? -1 : it->second;
            // An unknown rope is stored as -1 and not skipped, so that position i still means the
            // rope above character i.
            pipe.ropeEdge.push_back(e);
            // Every rope of the pipe is disarmed first, then those from count upwards are armed
            // again. With five ropes and a count of 3, ropes 0 to 2 stay disarmed and 3 and 4 end
            // up armed.
            if (e >= 0) m.edges[static_cast<size_t>(e)].armed = false;
        }
        // The ropes of characters already released stay armed.
        for (size_t i = static_cast<size_t>(pipe.count); i < pipe.ropeEdge.size(); ++i)
            if (pipe.ropeEdge[i] >= 0) m.edges[static_cast<size_t>(pipe.ropeEdge[i])].armed = true;
        m.pipes.push_back(std::move(pipe));
    }
    for (const auto& h : level.characterList) {
        const CharacterColorView* c = h.Get();
        if (!c) continue;
        const Body2D* body = c->Object().Get<Body2D>();
        Character ch;
        ch.node = graph->IndexOf(body);
        ch.colour = c->characterColorType;
        const glm::vec3 p = c->Object().GetTransform().Position();
        ch.x = p.x;
        ch.y = p.y;
        ch.hidden = c->isBlack;
        m.characters.push_back(ch);
    }
    m.totalMoves = level.remainingMoves;
    m.slots = static_cast<int>(level.gameLogic->blocks.size());
    if (m.nodeCount > MAX_NODES) {
        problem = std::to_string(m.nodeCount) + " bodies in the connectivity graph; the solver indexes at most " +
                  std::to_string(MAX_NODES);
        return std::nullopt;
    }
    if (m.edges.size() > static_cast<size_t>(MAX_EDGES)) {
        problem = std::to_string(m.edges.size()) + " ropes and chains; the solver indexes at most " + std::to_string(MAX_EDGES);
        return std::nullopt;
    }
    if (m.characters.size() > static_cast<size_t>(MAX_CHARACTERS)) {
        problem = std::to_string(m.characters.size()) + " characters; the solver indexes at most " +
                  std::to_string(MAX_CHARACTERS);
        return std::nullopt;
    }
    return m;
}

std::optional<LevelModel> LevelModel::Read(const std::string& levelFile, const fs::path& contentRoot, std::string& problem) {
    // Declared before the session's block, so the directory outlives the session that keeps its
    // data there.
    const ScratchDir scratch("dangle-model-");
    if (scratch.Path().empty()) {
        problem = "no temporary data directory could be made";
        return std::nullopt;
    }
    const fs::path& dataDir = scratch.Path();
    std::optional<LevelModel> model;
    {
        GameSession::Options o;
        o.dataDir = dataDir;
        o.storeDurability = SqliteStore::Durability::UntilExit;  // removed at the end
        o.levels = {levelFile};
        o.startIndex = 0;
        GameContent content(contentRoot);
    std::unique_ptr<GameSession> session = GameSession::Create(content, o, problem);
        if (!session) return std::nullopt;
        // Stops at the first frame on which the level is set up, to read it as near its starting
        // state as possible; after ten frames without that, the level is refused.
        for (int frame = 0; frame < 10; ++frame) {
            session->Driver().Step(1);
            if (session->Level() && session->Level()->IsSetUp()) break;
        }
        if (!session->Level() || !session->Level()->IsSetUp()) {
            problem = levelFile + ": /: the level did not set itself up";
            return std::nullopt;
        }
        model = FromLevel(*session->Level(), problem);
        if (!model) problem = levelFile + ": /: " + problem;
        else model->file = levelFile;
    }
    return model;
}

}  // namespace dangle
