// dangle on the web: the game in the page's canvas (see engine/platform/web/web_window.h).
//
// The page (web/index.html) packs the content at /content and the font at its desktop path,
// mounts the data folder /data on IndexedDB and reads it back before main runs. The address may
// carry ?level=N (an index into levels/index.json), ?seed=N, ?msaa=N (samples per pixel, as the
// desktop's --msaa) and ?daily=YYYY-MM-DD (that date's daily level instead of today's; "off": none
// is made, as in the desktop's scripted runs); a bad value is named on the log and left out. The log goes to the browser's console.
//
// The daily level: the map offers today's once it is in the data folder (apps/dangle/daily_level.h,
// the same files as on the desktop). Making one takes seconds of headless sessions of its own,
// which can share neither the game's process nor its frames: where the desktop starts a child
// process, the page starts a worker (web/daily-worker.js) after its first frame. The worker runs
// this same program without its main: dangle_make_daily() makes the level in the worker's own
// memory and hands back the files, which the page puts in /data (the level file last) and so in
// IndexedDB; the map picks the level up when it next opens. The page never waits for it.
//
// The page reads the game's state through dangle_state(): a JSON summary that changes nothing
// (game time, the level, its moves, the merge row, the ropes that hang and where, the buttons that
// can be pressed and where, the result, whether the win panel shows, the view's place in the page,
// and the store, whether the frames are paused, and the daily level offered).
#include <emscripten.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "apps/dangle/daily_level.h"
#include "apps/dangle/game_app.h"
#include "apps/dangle/game_look.h"
#include "engine/audio/synth.h"
#include "engine/platform/web/web_window.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/services/app_info.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/level/level_manager.h"
#include "game/level/level_view.h"
#include "game/merge/character_color_type.h"
#include "game/merge/character_view_for_blocks.h"
#include "game/merge/game_logic.h"
#include "game/rope/rope.h"
#include "game/ui/sound_manager.h"
#include "game/ui/ui_manager.h"

namespace dangle {
namespace {

constexpr const char* CONTENT_ROOT = "/content";
constexpr const char* DATA_DIR = "/data";

// The log on the browser's console (standard output becomes console.log); from `least` up.
class ConsoleLog : public LogSink {
public:
    explicit ConsoleLog(LogLevel least = LogLevel::Info) : least_(least) {}
    void Write(const LogLine& line) override {
        if (line.level >= least_) std::cout << Log::Format(line) << std::endl;
    }

private:
    LogLevel least_;
};

struct Page {
    ConsoleLog log;
    std::unique_ptr<GameRun> run;
    std::unique_ptr<WebWindow> window;
    std::chrono::steady_clock::time_point started;
    bool firstFrameReported = false;
    std::string dailyDate;   // the daily level's date (today's, or the address's ?daily=)
    bool makeDaily = false;  // not in the data folder: the worker makes it after the first frame
};
Page* page = nullptr;

// clang-format off
EM_JS(char*, dangle_query_param, (const char* name), {
    const v = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (v === null) return 0;
    const n = lengthBytesUTF8(v) + 1;
    const p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
EM_JS(void, dangle_first_frame_drawn, (double ms), {
    if (Module.onFirstFrame) Module.onFirstFrame(ms);
});
EM_JS(void, dangle_start_daily_worker, (const char* date), {
    if (Module.makeDaily) Module.makeDaily(UTF8ToString(date));
});
// clang-format on

// A whole number from the address, or none (with a line naming the parameter when it is bad).
template <class T>
std::optional<T> QueryNumber(const char* name, T max) {
    char* raw = dangle_query_param(name);
    if (!raw) return std::nullopt;
    const std::string text(raw);
    free(raw);
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > max) {
        Log::Error(std::string("The page's address: ?") + name + "=" + text + " is not a whole number from 0 to " +
                   std::to_string(max) + "; left out");
        return std::nullopt;
    }
    return value;
}

nlohmann::ordered_json StateJson() {
    nlohmann::ordered_json j;
    j["frames"] = page && page->window ? page->window->FramesDrawn() : 0;
    j["paused"] = page && page->window && page->window->Paused();
    GameSession* session = page && page->run ? &page->run->Session() : nullptr;
    j["time"] = session ? session->GetScene().Clock().time : 0.0;
    LevelView* level = session ? session->Level() : nullptr;
    j["level"] = level ? LevelManager::LevelName(level->levelNumber) : "";
    j["levelNumber"] = level ? level->levelNumber : -1;
    j["moves"] = level ? level->remainingMoves : 0;
    j["totalMoves"] = level ? level->totalMoves : 0;
    j["result"] = LevelView::ResultName(level ? level->GetResult() : LevelView::Result::Undecided);
    nlohmann::ordered_json row = nlohmann::ordered_json::array();
    if (GameLogic* logic = level ? level->GetGameLogic() : nullptr)
        for (const auto& c : logic->charactersOnBlock)
            if (const CharacterViewForBlocks* v = c.Get()) row.push_back(ColorName(v->characterColorType));
    j["row"] = std::move(row);
    // The ropes that still hang: where the middle of each is on the view (pixels from its top-left).
    nlohmann::ordered_json ropes = nlohmann::ordered_json::array();
    const Camera* camera = session ? session->MainCamera() : nullptr;
    if (level && camera)
        for (Rope* r : level->Object().FindAllInTree<Rope>(false)) {
            glm::vec3 lower, upper;
            if (!r->MiddleSegmentPoints(lower, upper)) continue;
            const glm::vec3 m = camera->WorldToScreenPoint((lower + upper) * 0.5f);
            ropes.push_back({{"name", r->Object().Name()}, {"x", m.x}, {"y", m.y}});
        }
    j["ropes"] = std::move(ropes);
    if (page && page->window) {
        const Letterbox& v = page->window->View();
        // The view inside the canvas, in CSS pixels of the page.
        const float scale = v.windowSize.x > 0 ? static_cast<float>(v.drawableSize.x) / static_cast<float>(v.windowSize.x) : 1.0f;
        j["view"] = {{"x", v.view.x / scale}, {"y", v.view.y / scale}, {"width", v.view.z / scale},
                     {"height", v.view.w / scale}, {"pixelsPerCss", scale}};
    }
    // The buttons that can be pressed now, by name, with their centres on the view.
    nlohmann::ordered_json buttons = nlohmann::ordered_json::array();
    if (session)
        for (Button* b : session->GetScene().FindAll<Button>()) {
            const RectTransform* rect = b->Object().Get<RectTransform>();
            if (!rect || !b->IsInteractable()) continue;
            const glm::vec2 c = rect->ScreenRect().Center();
            buttons.push_back({{"name", b->Object().Name()}, {"x", c.x}, {"y", c.y}});
        }
    j["buttons"] = std::move(buttons);
    const UIManager* ui = session ? UIManager::In(&session->GetScene()) : nullptr;
    const SceneObject* win = ui ? ui->nextLevelPanel.Get() : nullptr;
    j["winPanel"] = win && win->ActiveInTree();
    const LevelManager* manager = session ? session->Manager() : nullptr;
    j["daily"] = {{"date", page ? page->dailyDate : ""}, {"offered", manager && manager->HasDaily()}};
    nlohmann::ordered_json store = nlohmann::ordered_json::object();
    if (session) {
        std::map<std::string, KeyValueStore::Entry> sorted;
        for (const auto& e : session->Store().AllEntries()) sorted[e.key] = e;
        for (const auto& [key, e] : sorted) {
            switch (e.kind) {
                case KeyValueStore::Entry::Kind::Int: store[key] = e.i; break;
                case KeyValueStore::Entry::Kind::Float: store[key] = e.f; break;
                case KeyValueStore::Entry::Kind::String: store[key] = e.s; break;
            }
        }
    }
    j["store"] = std::move(store);
    return j;
}

// The daily level of page->dailyDate: offered when it is in the data folder, else made by the
// worker and picked up when the map opens (as the desktop does with its child process).
void SetUpDaily() {
    GameSession& session = page->run->Session();
    LevelManager* manager = session.Manager();
    if (!manager) return;
    const std::string date = page->dailyDate;
    if (date.empty()) return;  // ?daily=off: none is made (what is kept is still offered)
    // The game run offers today's when it is there already.
    if (manager->HasDaily() && date == DailyLevels::Today()) return;
    if (std::optional<DailyLevel> d = DailyLevels::Find(DATA_DIR, date)) {
        session.AddDaily(DailyExtra(*d));
        return;
    }
    page->makeDaily = true;
    manager->findDaily = [&session, date] {
        if (std::optional<DailyLevel> d = DailyLevels::Find(DATA_DIR, date)) session.AddDaily(DailyExtra(*d));
    };
}

int Start() {
    page = new Page();  // lives as long as the page
    page->started = std::chrono::steady_clock::now();
    Log::SetConsoleEnabled(false);
    Log::AddSink(&page->log);

    GameOptions o;
    o.contentRoot = CONTENT_ROOT;
    o.dataDir = DATA_DIR;
    if (auto level = QueryNumber<int>("level", 100000)) o.level = *level;
    if (auto seed = QueryNumber<uint64_t>("seed", UINT64_MAX)) o.seed = *seed;
    else o.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    WebWindow::Options wo;
    if (auto msaa = QueryNumber<int>("msaa", 16)) {
        if (AppWindow::ValidSamples(*msaa)) wo.msaa = *msaa;
        else Log::Error("The page's address: ?msaa=" + std::to_string(*msaa) + " is not 0, 1, 2, 4, 8 or 16; left out");
    }
    page->dailyDate = DailyLevels::Today();
    if (char* raw = dangle_query_param("daily")) {
        const std::string date(raw);
        free(raw);
        if (date == "off") page->dailyDate.clear();
        else if (DailyLevels::DateNumber(date)) page->dailyDate = date;
        else Log::Error("The page's address: ?daily=" + date + " is not a date (YYYY-MM-DD) nor \"off\"; today's is offered");
    }

    SynthesizedSounds::Get();  // no threads on the page: the sounds are made before the game
    std::string problem;
    page->run = GameRun::Create(o, problem);
    if (!page->run) {
        Log::Error("The game cannot start: " + problem);
        return GameOptions::EXIT_BAD_INPUT;
    }
    SetUpDaily();
    {
        AppWindow::Options settings;
        if (std::string bad = settings.TakeSettings(page->run->Session().Library().Settings()); !bad.empty())
            Log::Error(bad);
        wo.msaaSetting = settings.msaaSetting;
    }
    page->window = WebWindow::Open(wo, problem);
    if (!page->window) {
        Log::Error("The game cannot start: " + problem);
        return AppWindow::EXIT_NO_WINDOW;
    }
    Scene& scene = page->run->GetScene();
    page->window->Attach(scene);
    if (Renderer* renderer = page->window->GetRenderer()) GameLook::Apply(scene, *renderer);
    if (SoundManager* sounds = SoundManager::In(&scene)) InstallSynthesizedSounds(*sounds);
    ShowDebugControls(scene, Service<AppInfo>::Get().IsDebugBuild());
    const auto* sqlite = dynamic_cast<const SqliteStore*>(&page->run->Session().Store());
    Log::Info(std::string("dangle ") + DANGLE_VERSION + ": progress in the browser's storage (" + DATA_DIR + ")" +
              (sqlite && sqlite->IsInMemory() ? " (cannot be written: this run's progress will not be kept)" : ""));
    // Before each frame the run takes the undo the undo button asked for, as the desktop's does
    // (the page plays no script, so the frame time is not needed).
    auto beforeFrame = [] {
        std::string problem;
        page->run->BeforeFrame(0.0, problem);
    };
    page->window->Start(scene, beforeFrame, [] {
        if (page->firstFrameReported) return;
        page->firstFrameReported = true;
        // A new store commits what the set-up and the first frame wrote; from here on each write
        // is committed as it is made. (A page never reaches the store's end, which would do it.)
        page->run->Session().FinishSetUp();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - page->started).count();
        Log::Info("First frame drawn " + std::to_string(static_cast<int>(ms)) + " ms after start");
        dangle_first_frame_drawn(ms);
        if (page->makeDaily) {
            Log::Info("The daily level of " + page->dailyDate + " is being made (in a worker)");
            dangle_start_daily_worker(page->dailyDate.c_str());
        }
    });
    return 0;
}

}  // namespace
}  // namespace dangle

extern "C" {
// The read-only state hook: a JSON summary of the game (see the top of this file). The text stays
// valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* dangle_state() {
    static std::string text;
    try {
        text = dangle::StateJson().dump();
    } catch (const std::exception& e) {
        text = nlohmann::json{{"error", e.what()}}.dump();
    }
    return text.c_str();
}
}

extern "C" {
// In the daily level's worker (main is not run there): makes the level of `date` in this
// program's own data folder, as `dangle --make-daily DATE` does on the desktop. Returns
// {"ok": true, "name", "cuts", "ms"} or {"ok": false, "problem"}; the worker hands the files of
// /data/daily to the page. The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* dangle_make_daily(const char* date) {
    static std::string text;
    // The sessions that prove the level log every step of their plays: only what went wrong
    // reaches the page (the desktop's child keeps none of it).
    static dangle::ConsoleLog log(dangle::LogLevel::Error);
    static bool logging = false;
    if (!logging) {
        dangle::Log::SetConsoleEnabled(false);
        dangle::Log::AddSink(&log);
        logging = true;
    }
    const auto started = std::chrono::steady_clock::now();
    nlohmann::ordered_json j;
    try {
        std::string problem;
        const std::optional<dangle::DailyLevel> d = dangle::DailyLevels::Prepare(dangle::DATA_DIR, dangle::CONTENT_ROOT, date, problem);
        j["ok"] = d.has_value();
        if (d) {
            j["name"] = d->name;
            j["cuts"] = d->planCuts;
        } else {
            j["problem"] = problem;
        }
    } catch (const std::exception& e) {
        j["ok"] = false;
        j["problem"] = std::string("daily level: ") + e.what();
    }
    j["ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    text = j.dump();
    return text.c_str();
}
}

int main() {
    try {
        return dangle::Start();
    } catch (const std::exception& e) {
        dangle::Log::Error(std::string("The game cannot start: ") + e.what());
        return 1;
    }
}
