// libFuzzer target: the input is a level file. It is loaded as the game loads a level (into a copy
// of the shipped content, as levels/fuzz.json); a level that loads is played headless for its
// first seconds with a cut across each of its ropes, through the real input path.
//
// Built by the fuzz preset (clang, ASan + UBSan); run by scripts/fuzz.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/session/game_session.h"
#include "engine/input/pointer_input.h"
#include "engine/services/log.h"
#include "game/rope/rope.h"

namespace {

namespace fs = std::filesystem;
using namespace dangle;

constexpr double FRAME = 1.0 / 60.0;
constexpr double FIRST_CUT = 0.5;    // seconds of play before the first cut
constexpr double CUT_EVERY = 0.25;   // and between cuts
constexpr double AFTER_CUTS = 1.0;   // played after the last cut
constexpr size_t MAX_CUTS = 8;
constexpr float HALF_SWIPE = 40.0f;  // pixels either side of the rope

fs::path g_root;  // a copy of the shipped content
fs::path g_data;  // the store and the analytics of every run
// Figures for the summary line at exit.
unsigned long g_inputs = 0, g_played = 0, g_cuts = 0;

fs::path MakeTempDir(const char* name) {
    const char* base = std::getenv("DANGLE_FUZZ_TMP");
    std::string pattern = (fs::path(base ? base : (fs::exists("/dev/shm") ? "/dev/shm" : "/tmp")) / name).string() + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// Swipes across the middle segment of `rope` from `start` on, a frame per step.
void PlanCut(GameSession& session, Rope& rope, double start) {
    Camera* camera = session.MainCamera();
    glm::vec3 lower, upper;
    if (!camera || !rope.MiddleSegmentPoints(lower, upper)) return;
    const glm::vec2 m(camera->WorldToScreenPoint((lower + upper) * 0.5f));
    const glm::vec2 along = glm::vec2(camera->WorldToScreenPoint(upper)) - glm::vec2(camera->WorldToScreenPoint(lower));
    const glm::vec2 across = glm::length(along) > 1e-4f ? glm::normalize(glm::vec2(-along.y, along.x)) : glm::vec2(1, 0);
    const glm::vec2 from = m - across * HALF_SWIPE, to = m + across * HALF_SWIPE;
    if (!ScriptedPointerSource::InRange(from) || !ScriptedPointerSource::InRange(to)) return;
    ScriptedPointerSource& pointer = session.GetScene().System<PointerInput>().Scripted();
    constexpr int STEPS = 6;
    pointer.Down(start, from);
    for (int k = 1; k < STEPS; ++k) pointer.Move(start + FRAME * k, from + (to - from) * (static_cast<float>(k) / (STEPS - 1)));
    pointer.Up(start + FRAME * STEPS, to);
    ++g_cuts;
}

void Play(const std::string& level) {
    GameSession::Options options;
    options.dataDir = g_data;
    options.levels = {level};
    options.startIndex = 0;
    std::string problem;
    GameContent content(g_root);
    std::unique_ptr<GameSession> session = GameSession::Create(content, options, problem);
    if (!session) return;  // a level with problems: named, not played
    Scene& scene = session->GetScene();
    session->Driver().Step(1);
    LevelView* view = session->Level();
    if (!view) return;
    ++g_played;
    std::vector<Handle<Rope>> ropes;
    for (Rope* r : view->Object().FindAllInTree<Rope>(true))
        if (ropes.size() < MAX_CUTS) ropes.emplace_back(r);
    const double end = FIRST_CUT + CUT_EVERY * static_cast<double>(ropes.size()) + AFTER_CUTS;
    size_t next = 0;
    while (scene.Clock().time < end) {
        const double now = scene.Clock().time;
        if (next < ropes.size() && now + 1e-9 >= FIRST_CUT + CUT_EVERY * static_cast<double>(next)) {
            if (Rope* r = ropes[next].Get()) PlanCut(*session, *r, now);
            ++next;
        }
        LevelView* current = session->Level();
        if (current && current->EndingPlayedOut()) break;
        session->Driver().Step(1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetConsoleEnabled(false);
    g_root = MakeTempDir("dangle-fuzz-content");
    fs::copy(DANGLE_CONTENT_DIR, g_root, fs::copy_options::recursive);
    g_data = MakeTempDir("dangle-fuzz-data");
    std::atexit([] {
        std::fprintf(stderr, "level_fuzz: %lu inputs, %lu levels played, %lu cuts\n", g_inputs, g_played, g_cuts);
        std::error_code ec;
        fs::remove_all(g_root, ec);
        fs::remove_all(g_data, ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ++g_inputs;
    const std::string level = "levels/fuzz.json";
    {
        std::ofstream out(g_root / level, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Play(level);
    return 0;
}
