// libFuzzer target: the input is a level file. It is loaded as the game loads a level (into a copy
// of the shipped content, as levels/fuzz.json); a level that loads is played headless for its
// first seconds with a cut across each of its ropes, through the real input path. Half of the
// mutations are made to the parsed level (see LLVMFuzzerCustomMutator), so that most inputs still
// parse and reach the loader's checks and the play.
//
// Built by the fuzz preset (clang, ASan + UBSan); run by scripts/fuzz.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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

// Most byte-level changes break a level's JSON, and a level that does not parse stops at the
// reader. Half of the changes are therefore made to the parsed level: a number, a string, a list or
// an object's member is changed, and the level is written out again.
namespace {

const double INTERESTING[] = {0, -0.0, 1, -1, 0.5, 1e-45, 3e38, -3e38, 1e6, 1000.5, -1000, 2147483647.0,
                              2147483648.0, -2147483649.0, 9007199254740992.0, 1e300, 7, 3, 20};
const char* NAMES[] = {"Red", "Blue", "Green", "Pink", "Yellow", "None", "Hidden", "Rope 0", "/children/0",
                       "/children/99", "templates/rope.json", "templates/character.json", "levels/fuzz.json",
                       "assets/default_rope_settings.json", ""};

// The nodes of `j` (all of them, depth first), for picking one.
void Collect(nlohmann::json& j, std::vector<nlohmann::json*>& out) {
    out.push_back(&j);
    if (j.is_object() || j.is_array())
        for (auto& child : j) Collect(child, out);
}

bool MutateJson(nlohmann::json& root, unsigned seed) {
    std::vector<nlohmann::json*> nodes;
    Collect(root, nodes);
    auto pick = [&seed](size_t n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<size_t>((seed >> 8) % (n ? n : 1));
    };
    nlohmann::json& j = *nodes[pick(nodes.size())];
    if (j.is_number()) {
        const double v = j.get<double>();
        switch (pick(4)) {
            case 0: j = INTERESTING[pick(std::size(INTERESTING))]; break;
            case 1: j = v * static_cast<double>(pick(2000)) / 100.0; break;
            case 2: j = static_cast<long long>(pick(40)) - 5; break;
            default: j = v + (static_cast<double>(pick(200)) - 100.0) / 10.0; break;
        }
    } else if (j.is_string()) {
        j = NAMES[pick(std::size(NAMES))];
    } else if (j.is_array() && !j.empty()) {
        const size_t i = pick(j.size());
        if (pick(2)) j.erase(i);
        else j.push_back(j[i]);
    } else if (j.is_object() && !j.empty()) {
        auto it = j.begin();
        std::advance(it, static_cast<long>(pick(j.size())));
        if (pick(3) == 0) j.erase(it);
        else *it = nlohmann::json(nullptr);
    } else {
        return false;
    }
    return true;
}

}  // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    if (seed % 2 == 0) {
        nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, false);
        if (!j.is_discarded() && MutateJson(j, seed)) {
            const std::string text = j.dump(1, ' ', false, nlohmann::json::error_handler_t::replace);
            if (text.size() <= maxSize) {
                std::memcpy(data, text.data(), text.size());
                return text.size();
            }
        }
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}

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
