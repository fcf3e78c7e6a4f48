#include "game/session/play_runner.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "engine/input/pointer_input.h"
#include "engine/services/log.h"
#include "game/level/level_trace.h"
#include "game/level/play_record.h"
#include "game/merge/character_view_for_blocks.h"
#include "game/rope/rope_segment_view.h"
#include "game/session/game_session.h"
#include "game/session/play_script.h"
#include "engine/scene/tree_search_cache.h"

namespace dangle {
namespace fs = std::filesystem;

namespace {

constexpr double EPS = 1e-9;

// A number with three decimals, as a script keeps it.
double Milli(float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; }

// Game time as the output shows it: frame times add up in floats, so keep six decimals.
double Rounded(double t) { return std::round(t * 1e6) / 1e6; }

bool AllDigits(const std::string& s) {
    return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The two joint points of the segment a cut aims at: the middle one, or the one at `along`.
bool AimPoints(const Rope& rope, float along, glm::vec3& lower, glm::vec3& upper) {
    if (along < 0.0f) return rope.MiddleSegmentPoints(lower, upper);
    std::vector<glm::vec3> points;
    rope.ChainPositions(points);
    if (points.size() < 2) return rope.MiddleSegmentPoints(lower, upper);
    const size_t n = points.size() - 1;
    const size_t i = std::min(n - 1, static_cast<size_t>(along * static_cast<float>(n)));
    lower = points[i];
    upper = points[i + 1];
    return true;
}

nlohmann::ordered_json StoreJson(KeyValueStore& store) {
    std::map<std::string, KeyValueStore::Entry> sorted;
    for (const auto& e : store.AllEntries()) sorted[e.key] = e;
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [key, e] : sorted) {
        switch (e.kind) {
            case KeyValueStore::Entry::Kind::Int: out[key] = e.i; break;
            case KeyValueStore::Entry::Kind::Float: out[key] = e.f; break;
            case KeyValueStore::Entry::Kind::String: out[key] = e.s; break;
        }
    }
    return out;
}

// True when `dir` exists (or can be made) and a file can be created in it.
bool WritableDirectory(const fs::path& dir, std::string& why) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    if (!fs::is_directory(dir, ec)) {
        why = "not a directory";
        return false;
    }
    std::string probe = (dir / ".dangle-play-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::string Seconds(double s) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", s);
    return b;
}

class Runner {
public:
    Runner(GameSession& session, const PlayScript& script, const PlayOptions& options)
        : session_(session), script_(script), options_(options), pointer_(session.GetScene().System<PointerInput>().Scripted()) {}

    // The level's first frame; then every cut must name a rope of the level.
    bool Start(const std::string& scriptFile, const std::string& levelFile, std::string& problem) {
        Step();
        session_.FinishSetUp();
        LevelView* level = session_.Level();
        if (!level) {
            problem = "the level manager loaded no level";
            return false;
        }
        for (const PlayAction& a : script_.actions)
            if (a.kind == PlayAction::Kind::Cut && !FindScriptRope(*level, a.rope)) {
                problem = scriptFile + ": " + a.pointer + "/cut: no rope named \"" + a.rope + "\" in " + levelFile;
                return false;
            }
        return true;
    }

    // The actions that are due, then one frame; false, with no frame stepped, once the ending has
    // played out or the time is up (and from then on).
    bool Advance() {
        if (done_) return false;
        Scene& scene = session_.GetScene();
        {
            // Script times are the player's: the game time of undo replays does not count.
            const double now = PlayTime();
            while (next_ < script_.actions.size() && script_.actions[next_].at <= now + EPS) {
                const PlayAction& a = script_.actions[next_++];
                if (a.kind == PlayAction::Kind::Undo) Undo();
                else Plan(a, scene.Clock().time);
            }
            if (options_.pacer && next_ == script_.actions.size() && scene.Clock().time > lastUp_ + EPS)
                if (std::optional<PlayAction> made = options_.pacer(session_, now)) {
                    PlayAction a = *made;
                    // Milliseconds, rounded down: played again from a script, it starts in this frame.
                    a.at = std::floor(now * 1000.0 + 1e-6) / 1000.0;
                    a.pointer = "/actions/" + std::to_string(script_.actions.size());
                    // Numbers as the script will hold them, so that playing it again does the same.
                    auto same = [](float v) { return static_cast<float>(Milli(v)); };
                    a.from = {same(a.from.x), same(a.from.y)};
                    a.to = {same(a.to.x), same(a.to.y)};
                    a.seconds = same(a.seconds);
                    if (a.along >= 0.0f) {
                        a.along = same(a.along);
                        a.reach = same(a.reach);
                    }
                    script_.actions.push_back(a);
                    ++next_;
                    nlohmann::ordered_json j;
                    j["at"] = a.at;
                    if (a.kind == PlayAction::Kind::Cut) {
                        j["cut"] = a.rope;
                        if (a.along >= 0.0f) {
                            j["along"] = Milli(a.along);
                            j["reach"] = Milli(a.reach);
                        }
                    } else {
                        j["swipe"]["from"] = {Milli(a.from.x), Milli(a.from.y)};
                        j["swipe"]["to"] = {Milli(a.to.x), Milli(a.to.y)};
                        j["swipe"]["seconds"] = Milli(a.seconds);
                    }
                    paced_.push_back(std::move(j));
                    Plan(a, scene.Clock().time);
                }
            LevelView* level = session_.Level();
            if (level && level->EndingPlayedOut()) return !(done_ = true);
            if (PlayTime() + EPS >= options_.maxSeconds) return !(done_ = true);
            Step();
        }
        return true;
    }

    double PlayTime() const { return session_.GetScene().Clock().time - session_.Undo().ReplayedSeconds(); }

    nlohmann::ordered_json& Trace() { return trace_; }
    const nlohmann::ordered_json& Paced() const { return paced_; }
    void TraceEvent(const std::string& kind, const nlohmann::ordered_json& data) {
        // What an undo steps again happened already: the trace has it once.
        if (session_.GetScene().System<PlayRecorder>().Replaying()) return;
        nlohmann::ordered_json e;
        e["t"] = Rounded(PlayTime());
        e["event"] = kind;
        for (const auto& [k, v] : data.items()) e[k] = v;
        trace_.push_back(std::move(e));
    }

private:
    void Undo() {
        const UndoBooster::State state = session_.Undo().Undo();
        if (!options_.trace) return;
        if (state == UndoBooster::State::Ready) TraceEvent("undo", {{"left", session_.Undo().Left()}});
        else TraceEvent("undoRefused", {{"why", UndoBooster::StateName(state)}});
    }

    void Step() {
        session_.Driver().Step(1);
        if (options_.trace) WatchReveals();
    }

    // Hidden characters revealed in the merge area (the merge area reveals them on its own).
    void WatchReveals() {
        LevelView* level = session_.Level();
        if (!level) return;
        // The level's characters are searched again only after the scene's structure changed.
        for (const CharacterViewForBlocks* c : watched_.Get(level->Object()))
            if (c->isBlackRevialed && revealed_.insert(c->Object().Id()).second)
                TraceEvent("reveal", {{"object", level->CaughtName(*c)}, {"colour", ColorName(c->characterColorType)},
                                      {"where", "slot"}});
    }

    // Puts the action's pointer events on the timeline, starting now.
    void Plan(const PlayAction& a, double now) {
        Camera* camera = session_.MainCamera();
        LevelView* level = session_.Level();
        if (!camera || !level) return;
        glm::vec2 from, to;
        if (a.kind == PlayAction::Kind::Cut) {
            Rope* rope = FindScriptRope(*level, a.rope);
            glm::vec3 lower, upper;
            if (!rope || !AimPoints(*rope, a.along, lower, upper)) {
                if (options_.trace) TraceEvent("missed", {{"rope", a.rope}, {"why", "the rope is gone"}});
                return;
            }
            const glm::vec3 mid = (lower + upper) * 0.5f;
            const glm::vec2 m(camera->WorldToScreenPoint(mid));
            glm::vec2 along = glm::vec2(camera->WorldToScreenPoint(upper)) - glm::vec2(camera->WorldToScreenPoint(lower));
            glm::vec2 across = glm::length(along) > 1e-4f ? glm::normalize(glm::vec2(-along.y, along.x)) : glm::vec2(1, 0);
            from = m - across * a.reach;
            to = m + across * a.reach;
        } else if (a.screenSpace) {
            from = a.from;
            to = a.to;
        } else {
            from = glm::vec2(camera->WorldToScreenPoint({a.from, 0.0f}));
            to = glm::vec2(camera->WorldToScreenPoint({a.to, 0.0f}));
        }
        if (!ScriptedPointerSource::InRange(from) || !ScriptedPointerSource::InRange(to)) {
            if (options_.trace) TraceEvent("missed", {{"why", "the swipe lies far beyond the screen"}});
            return;
        }
        PlanSwipe(a, from, to, now, session_.Driver().FrameTime(), pointer_, lastUp_);
    }

    GameSession& session_;
    PlayScript script_;
    const PlayOptions& options_;
    ScriptedPointerSource& pointer_;
    size_t next_ = 0;
    bool done_ = false;
    double lastUp_ = -1.0;
    nlohmann::ordered_json trace_ = nlohmann::ordered_json::array();
    nlohmann::ordered_json paced_ = nlohmann::ordered_json::array();
    std::set<uint64_t> revealed_;
    TreeSearchCache<CharacterViewForBlocks> watched_{true};
};

}  // namespace

struct PlayRun::State {
    PlayOptions o;
    PlayScript script;
    std::string scriptFile;
    std::string file;
    std::unique_ptr<GameContent> content;
    std::unique_ptr<GameSession> session;
    std::vector<std::string> storeFailures;  // writes that failed during the run, said at its end
    std::unique_ptr<Runner> runner;
};

PlayRun::PlayRun() : state_(std::make_unique<State>()) {}
PlayRun::~PlayRun() {
    if (!state_) return;
    // The runner goes before the session it steps, the session before its content and data.
    state_->runner.reset();
    state_->session.reset();
}

GameSession& PlayRun::Session() { return *state_->session; }
bool PlayRun::Advance() { return state_->runner->Advance(); }

std::unique_ptr<PlayRun> PlayRun::Start(const PlayOptions& options, std::string& problem) {
    std::unique_ptr<PlayRun> run(new PlayRun());
    State& st = *run->state_;
    st.o = options;
    const PlayOptions& o = st.o;
    // The script first: a malformed one stops the run before anything is stored.
    st.scriptFile = o.script.value_or("");
    if (o.script) {
        auto loaded = PlayScript::Load(*o.script, problem);
        if (!loaded) return nullptr;
        st.script = std::move(*loaded);
    }
    if (!(o.maxSeconds > 0.0) || !(o.maxSeconds <= PlayOptions::MAX_SECONDS)) {
        problem = "--max-seconds: expected a number of seconds above 0 and at most " +
                  std::to_string(static_cast<int>(PlayOptions::MAX_SECONDS));
        return nullptr;
    }

    st.content = std::make_unique<GameContent>(o.contentRoot);
    GameContent& content = *st.content;
    std::string indexProblem;
    const LevelIndex* index = content.Index(indexProblem);
    GameSession::Options so;
    so.seed = o.seed;
    std::string& file = st.file;
    if (AllDigits(o.level)) {
        if (!index) {
            problem = indexProblem;
            return nullptr;
        }
        const long i = std::stol(o.level);
        if (i >= static_cast<long>(index->levels.size())) {
            problem = o.level + ": no such level: " + LevelIndex::PATH + " lists " + std::to_string(index->levels.size()) +
                      " levels (0 to " + std::to_string(static_cast<long>(index->levels.size()) - 1) + ")";
            return nullptr;
        }
        so.levels = index->levels;
        so.startIndex = static_cast<int>(i);
        file = index->levels[static_cast<size_t>(i)];
    } else {
        auto path = LevelIndex::ResolveFile(o.level, o.contentRoot, problem);
        if (!path) return nullptr;
        file = *path;
        if (index) so.levels = index->levels;
        auto at = std::find(so.levels.begin(), so.levels.end(), file);
        if (at == so.levels.end()) {
            so.levels.push_back(file);
            at = so.levels.end() - 1;
        }
        so.startIndex = static_cast<int>(at - so.levels.begin());
    }

    // Without a data directory the run keeps nothing: its store is in memory, no file is written.
    if (o.dataDir) so.dataDir = fs::path(*o.dataDir);
    // One level is played: the others are read only if the manager goes on to one of them.
    so.levelsOnDemand = true;
    if (o.dataDir) {
        std::string why;
        if (!WritableDirectory(so.dataDir, why)) {
            problem = "--data-dir " + *o.dataDir + ": cannot be written (" + why + ")";
            return nullptr;
        }
    }

    // The trace of this run's own scene: another run beside it traces into its own.
    if (o.trace)
        so.trace = [&st](const std::string& kind, const nlohmann::ordered_json& data) {
            if (st.runner) st.runner->TraceEvent(kind, data);
        };

    st.session = GameSession::Create(content, so, problem);
    if (!st.session) return nullptr;
    if (auto* sqlite = dynamic_cast<SqliteStore*>(&st.session->Store()))
        sqlite->SetFailureListener([&st](const std::string& line) { st.storeFailures.push_back(line); });
    st.runner = std::make_unique<Runner>(*st.session, st.script, o);
    if (!st.runner->Start(st.scriptFile, file, problem)) return nullptr;
    return run;
}

PlayOutcome PlayRun::Finish() {
    State& st = *state_;
    const PlayOptions& o = st.o;
    GameSession* session = st.session.get();
    Runner& run = *st.runner;
    const std::string& file = st.file;
    LevelView* level = session->Level();
    PlayOutcome out;
    auto& j = out.json;
    const std::string name = level ? LevelManager::LevelName(level->levelNumber) : "";
    const LevelView::Result result = level ? level->GetResult() : LevelView::Result::Undecided;
    j["level"] = name;
    j["file"] = file;
    j["seed"] = o.seed;
    j["result"] = LevelView::ResultName(result);
    j["movesUsed"] = level ? level->totalMoves - level->remainingMoves : 0;
    j["remainingMoves"] = level ? level->remainingMoves : 0;
    j["remainingCharacters"] = level ? level->RemainingCharacters() : 0;
    j["seconds"] = Rounded(run.PlayTime());
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    for (const auto& e : session->Sent().Events()) events.push_back(nlohmann::ordered_json::parse(e.ToJson().dump()));
    j["analytics"] = std::move(events);
    j["store"] = StoreJson(session->Store());
    auto* sqlite = dynamic_cast<SqliteStore*>(&session->Store());
    // A run given no data directory keeps its store in memory by design: not a store in trouble.
    j["storeInMemory"] = o.dataDir && (!sqlite || sqlite->IsInMemory());
    if (sqlite && !sqlite->OpenProblem().empty()) out.warnings.push_back("dangle-play: " + sqlite->OpenProblem());
    for (const std::string& line : st.storeFailures) out.warnings.push_back("dangle-play: " + line);
    if (sqlite) sqlite->SetFailureListener(nullptr);
    if (o.trace) j["trace"] = run.Trace();
    if (o.pacer) j["actions"] = run.Paced();

    out.line = name + " (" + file + "): " + LevelView::ResultName(result) + " after " + Seconds(j["seconds"].get<double>()) +
               " s, " + std::to_string(j["movesUsed"].get<int>()) + " of " + std::to_string(level ? level->totalMoves : 0) +
               " moves used, " + std::to_string(j["remainingCharacters"].get<int>()) + " characters left (seed " +
               std::to_string(o.seed) + ")";
    return out;
}

std::optional<PlayOutcome> RunPlay(const PlayOptions& o, std::string& problem) {
    std::unique_ptr<PlayRun> run = PlayRun::Start(o, problem);
    if (!run) return std::nullopt;
    while (run->Advance()) {
    }
    return run->Finish();
}

}  // namespace dangle
