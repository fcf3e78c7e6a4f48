/*
 * Plays an order of rope cuts in a headless session, then confirms it with a second play. Play()
 * hands RunPlay() a callback to a Pacer, which waits for quiet and lets AimAt() choose where the
 * stroke crosses the next rope. The actions of that first run are written to a temporary script
 * and run again without the pacer. CaughtPerCut() and RopesCut() read the first run's trace, so
 * that a caller can compare it with a model's prediction.
 */
#include "game/design/plan_play.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "game/session/game_session.h"
#include "game/session/play_script.h"
#include "game/session/play_runner.h"
#include "engine/physics2d/body2d.h"
#include "engine/physics2d/hinge2d.h"
#include "game/input/rope_cutting_input_manager.h"
#include "game/level/level_view.h"
#include "game/rope/rope.h"

namespace dangle {
namespace fs = std::filesystem;

namespace {

// Projects p on the line and clamps to the ends: for p (5,4), a (0,0), b (2,0), t is 2.5 clamped
// to 1, and the distance to (2,0) is 5. A segment of almost no length counts as the point a, which
// avoids dividing by zero.
float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-6f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// Where on the rope a finger should cross it: the point of its middle half farthest (on screen)
// from every other rope that can be cut. A plain cut when the middle is clear enough, else a cut at
// that point with a shorter stroke, so that the stroke crosses no other rope first.
std::optional<PlayAction> AimAt(GameSession& session, LevelView& level, const std::string& name) {
    PlayAction cut;
    cut.kind = PlayAction::Kind::Cut;
    cut.rope = name;
    Rope* rope = FindScriptRope(level, name);
    Camera* camera = session.MainCamera();
    // Without a rope, a camera or enough points, the plain cut by name is returned and no aim is
    // computed.
    if (!rope || !camera) return cut;
    auto screen = [&](const glm::vec3& w) { return glm::vec2(camera->WorldToScreenPoint(w)); };
    std::vector<glm::vec3> points;
    rope->ChainPositions(points);
    if (points.size() < 3) return cut;
    std::vector<std::vector<glm::vec2>> others;
    for (Rope* r : level.Object().FindAllInTree<Rope>(false)) {
        if (r == rope || r->hasBeenCut || !r->isRendererEnable) continue;
        std::vector<glm::vec3> p;
        r->ChainPositions(p);
        std::vector<glm::vec2> s;
        for (const auto& w : p) s.push_back(screen(w));
        others.push_back(std::move(s));
    }
    auto clearance = [&](glm::vec2 at) {
        // The huge start value stands when there is no other rope, so the plain cut is taken.
        float best = 1e9f;
        for (const auto& line : others)
            for (size_t i = 0; i + 1 < line.size(); ++i) best = std::min(best, DistanceToSegment(at, line[i], line[i + 1]));
        return best;
    };
    // Counts segments, not points; at(i) is the screen midpoint of segment i.
    const size_t n = points.size() - 1;
    const size_t middle = n / 2;
    auto at = [&](size_t i) { return (screen(points[i]) + screen(points[i + 1])) * 0.5f; };
    const float middleClear = clearance(at(middle));
    if (middleClear >= PlayAction::CUT_HALF_LENGTH * 1.25f) return cut;
    size_t best = middle;
    float bestClear = middleClear;
    // With 8 segments this tries 2 to 6. The bound i < n matters below 4 segments, where n / 4 is
    // 0 and at(n) would read past the last point. The strict comparison keeps the middle on a tie.
    for (size_t i = n / 4; i <= n - n / 4 && i < n; ++i)
        if (const float c = clearance(at(i)); c > bestClear) {
            bestClear = c;
            best = i;
        }
    // The half addresses the midpoint of the segment: segment 5 of 8 gives 5.5 / 8 = 0.6875.
    cut.along = (static_cast<float>(best) + 0.5f) / static_cast<float>(n);
    // The stroke takes 0.6 of the free distance, within fixed bounds: 10 clear gives 6, raised to
    // 8.
    cut.reach = std::clamp(bestClear * 0.6f, 8.0f, PlayAction::CUT_HALF_LENGTH);
    return cut;
}

// Decides, frame by frame, when the next cut of the plan is made.
class Pacer {
public:
    // Keeps a reference, so the list must outlive the pacer.
    explicit Pacer(const std::vector<std::string>& ropes) : ropes_(ropes) {}

    std::optional<PlayAction> operator()(GameSession& session, double now) {
        if (next_ >= ropes_.size()) return std::nullopt;
        LevelView* level = session.Level();
        if (!level || !level->IsSetUp() || !level->gameLogic) return std::nullopt;
        const RopeCuttingInputManager* input = RopeCuttingInputManager::In(&session.GetScene());
        // Queued characters, a short gap and disabled input hold the cut back for as long as they
        // last; only the motion of hanging bodies has a time limit.
        bool busy = !level->gameLogic->CharactersInQueue().empty() || now - lastCut_ < PlanPlay::PACE_MIN_GAP ||
                    !input || !input->isInputEnable;
        bool moving = false;
        for (const auto& h : level->characterList) {
            const CharacterColorView* c = h.Get();
            if (!c || c->Object().IsDestroyQueued()) continue;
            const Body2D* body = c->Object().Get<Body2D>();
            if (!body) continue;
            // Dropped (its joint gone) and not caught yet: still in the air.
            if (!level->IsConnectedWithFixedPoint(body) && !c->Object().Get<Hinge2D>()) busy = true;
            else if (glm::length(body->Velocity()) > PlanPlay::PACE_REST_SPEED) moving = true;
        }
        // lastCut_ starts far in the past, so before the first cut this limit has already run out
        // and swinging does not delay it.
        if (moving && now - lastCut_ < PlanPlay::PACE_MAX_WAIT) busy = true;
        if (busy) {
            // One busy call restarts the count, so the quiet has to be unbroken: quiet from 2.0 s
            // allows a cut at 2.6 s.
            quietSince_ = -1.0;
            return std::nullopt;
        }
        if (quietSince_ < 0.0) quietSince_ = now;
        if (now - quietSince_ < PlanPlay::PACE_QUIET) return std::nullopt;
        lastCut_ = now;
        quietSince_ = -1.0;
        // Moves on to the next rope as soon as the action is handed over, whatever becomes of the
        // stroke.
        return AimAt(session, *level, ropes_[next_++]);
    }

private:
    const std::vector<std::string>& ropes_;
    size_t next_ = 0;
    double lastCut_ = -1e9;
    double quietSince_ = -1.0;
};

}  // namespace

std::optional<PlanPlay> PlanPlay::Play(const std::string& levelFile, const fs::path& contentRoot,
                                       const std::vector<std::string>& ropes, std::string& problem) {
    PlanPlay out;
    Pacer pacer(ropes);
    PlayOptions o;
    o.level = levelFile;
    o.contentRoot = contentRoot;
    o.maxSeconds = MAX_GAME_SECONDS;
    o.trace = true;
    // Captured by reference, so that the position in the plan and the timers stay in this one
    // object.
    o.pacer = [&pacer](GameSession& s, double now) { return pacer(s, now); };
    std::optional<PlayOutcome> paced = RunPlay(o, problem);
    if (!paced) return std::nullopt;
    out.result = paced->json["result"].get<std::string>();
    out.gameSeconds = paced->json["seconds"].get<double>();
    out.script = nlohmann::ordered_json::object();
    out.script["actions"] = paced->json["actions"];
    out.cutsMade = static_cast<int>(out.script["actions"].size());
    out.trace = paced->json["trace"];

    // The script alone, as dangle-play --script plays it.
    std::string pattern = (fs::temp_directory_path() / "dangle-plan-XXXXXX").string();
    // mkstemp creates the file and writes its real name into pattern, which is the path used from
    // here on.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        problem = "no temporary script file could be made";
        return std::nullopt;
    }
    ::close(fd);
    // Deletes the file on every way out below. The error_code form keeps the destructor from
    // throwing on a failed removal.
    struct Remove {
        fs::path p;
        ~Remove() {
            std::error_code ec;
            fs::remove(p, ec);
        }
    } remove{pattern};
    {
        // The inner scope closes the stream, so the whole script is on file before the second run
        // reads it.
        std::ofstream f(pattern);
        f << out.script.dump(2) << "\n";
    }
    PlayOptions replay;
    replay.level = levelFile;
    replay.contentRoot = contentRoot;
    replay.maxSeconds = MAX_GAME_SECONDS;
    replay.script = pattern;
    std::optional<PlayOutcome> again = RunPlay(replay, problem);
    if (!again) return std::nullopt;
    out.replayResult = again->json["result"].get<std::string>();
    out.won = out.result == "won" && out.replayResult == "won";
    return out;
}

std::vector<std::vector<std::string>> PlanPlay::CaughtPerCut() const {
    std::vector<std::vector<std::string>> out;
    for (const auto& e : trace) {
        const std::string kind = e.value("event", "");
        // Each cut opens a list even if nothing is caught after it, so list k belongs to cut k;
        // cut, caught, caught, cut gives lists of 2 and 0. Catches before the first cut are left
        // out.
        if (kind == "cut") out.emplace_back();
        else if (kind == "caught" && !out.empty()) out.back().push_back(e.value("colour", ""));
    }
    return out;
}

std::vector<std::string> PlanPlay::RopesCut() const {
    std::vector<std::string> out;
    for (const auto& e : trace)
        if (e.value("event", "") == "cut") out.push_back(e.value("rope", ""));
    return out;
}

}  // namespace dangle
