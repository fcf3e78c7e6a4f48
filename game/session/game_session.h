#pragma once
// The game as every program sets it up: over a run's content (GameContent), the store in a data
// directory, the analytics hub (a JSON Lines file there and a memory sink), one seeded random
// generator, the game scene (templates/game.json: camera, events, particles, sound, haptics, input,
// UI) with its 2D physics made from the content's settings, and a level manager over the level
// files given, stepped at a fixed frame time. dangle puts it in a window, dangle-play and the
// solver run it headless.
//
//   GameContent content(root);
//   GameSession::Options o;  o.levels = content.Index(problem)->levels;  o.dataDir = dir;
//   auto session = GameSession::Create(content, o, problem);   // nullptr: `problem` names the file
//   session->Driver().Step(1);                                 // the level's first frame
//   Rope* rope = FindScriptRope(*session->Level(), "Rope 2");
//
// The content must outlive the session. Its scene has its own services (store, analytics, random,
// screen, the level's feedback and trace; engine/scene/scene_services.h), so two sessions play
// side by side in one process, each as it would alone. While a session exists it also provides
// the platform's process-wide services and the default content library, for code that has no
// scene to ask; the most recent session made provides them, and each session takes back only
// what it provided.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/scene/scene.h"
#include "engine/services/analytics.h"
#include "engine/services/key_value_store.h"
#include "engine/services/random.h"
#include "engine/time/frame_loop.h"
#include "engine/physics2d/physics2d_settings.h"
#include "game/level/level_feedback.h"
#include "game/level/level_index.h"
#include "game/level/level_manager.h"
#include "game/level/level_trace.h"
#include "game/level/level_view.h"
#include "game/session/game_content.h"
#include "game/ui/undo_booster.h"

namespace dangle {

class GameSession {
public:
    struct Options {
        // The store and the analytics file live here. Empty: the session keeps nothing (a headless
        // run that was given no data directory): its store is a MemoryStore and no analytics file
        // is written; the events still reach Sent().
        std::filesystem::path dataDir;
        // UntilExit when the program removes dataDir at its end (a headless run in a temporary
        // directory): the store then waits for no disk.
        SqliteStore::Durability storeDurability = SqliteStore::Durability::Full;
        uint64_t seed = 0;
        float frameTime = 1.0f / 60.0f;
        // The level files the manager plays, in order, and the index to start at; "lvl" and
        // "dummyLvl" are set to it before the manager starts (as the level-skip control does).
        std::vector<std::string> levels;
        std::optional<int> startIndex;
        // With a start index: only that level (its template and plan) is loaded before the scene
        // is built, and any other when the manager first loads it (a broken one is then said on
        // the error log and shows nothing). Without, every level is loaded first and a broken
        // one stops the session. A headless run playing one level reads one level file.
        bool levelsOnDemand = false;
        // Without levelsOnDemand: whether the levels checked first stay loaded. When not (the
        // window game), they are checked in a library of their own that is freed once they all
        // load, and each level is loaded again when the manager first shows it: a broken level
        // still stops the session, and only the levels played are kept in memory.
        bool keepCheckedLevels = true;
        // The hints a level carries for a new mechanic (game/ui/mechanic_hint.h) cover the screen
        // until tapped away: the window shows them, headless runs (scripts, benchmarks) leave them out.
        bool mechanicHints = false;
        // An extra level outside the list (the daily level), from a content root of its own: the
        // level manager plays it with PlayDaily. A level that cannot be read is left out with an
        // error line; the game goes on without it.
        struct Extra {
            std::filesystem::path contentRoot;
            std::string file;      // inside contentRoot
            std::string starsFile; // what names its stars ("daily_2026-12-24")
            int planCuts = 0;
            int number = 0;        // its level number
        };
        std::optional<Extra> daily;
        // Told every event of the level's play (game/level/level_trace.h), from the first frame on.
        LevelTrace::Sink trace;
    };

    static constexpr const char* STORE_FILE = "store.sqlite";
    static constexpr const char* ANALYTICS_FILE = "analytics.jsonl";
    static constexpr const char* GAME_TEMPLATE = "templates/game.json";

    // Registers the game's types, applies the content's layers and physics settings, loads every
    // level file (on demand: the one to start with) and the game template, and builds the scene (the manager has loaded its first
    // level, which sets itself up on the first frame). Nullptr with `problem` (one line) when
    // content is broken; nothing is stored or sent then.
    static std::unique_ptr<GameSession> Create(GameContent& content, const Options& options, std::string& problem);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    Scene& GetScene() { return *scene_; }
    HeadlessDriver& Driver() { return *driver_; }
    ContentLibrary& Library() { return content_->Library(); }
    GameContent& Content() { return *content_; }
    const Physics2DSettings& Physics() const { return physics_; }
    KeyValueStore& Store() { return *store_; }
    const MemoryAnalyticsSink& Sent() const { return sink_; }
    LevelManager* Manager() const { return manager_.Get(); }
    LevelView* Level() const { return manager_ ? manager_->CurrentLevel() : nullptr; }
    Camera* MainCamera() const { return Camera::Main(*scene_); }
    // Gives the level manager the daily level (Options::daily), read from its own content root.
    // False, with an error line, when it cannot be read; the game goes on without it.
    bool AddDaily(const Options::Extra& daily);
    // The undo booster of the play (the UI's undo button asks it).
    UndoBooster& Undo() { return *undo_; }
    // Ends the store's set-up: a new store commits the values written so far (by the set-up and
    // the first frame) at once; every later write is committed when it is made. Call it after the
    // first frame (the store's end does it otherwise).
    void FinishSetUp() {
        if (sqlite_) sqlite_->FinishSetUp();
    }

private:
    GameSession() = default;
    bool Build(const Options& options, std::string& problem);

    GameContent* content_ = nullptr;
    Physics2DSettings physics_;
    std::unique_ptr<ContentLibrary> dailyLibrary_;  // the daily level's own content root
    std::unique_ptr<KeyValueStore> store_;
    SqliteStore* sqlite_ = nullptr;  // store_ when it is the data directory's file
    Analytics analytics_;
    MemoryAnalyticsSink sink_;
    std::unique_ptr<JsonLinesAnalyticsSink> file_;
    Random random_;
    Screen screen_;
    std::unique_ptr<LevelFeedback> feedback_;
    LevelTrace trace_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<HeadlessDriver> driver_;
    std::unique_ptr<UndoBooster> undo_;
    Handle<LevelManager> manager_;
};

}  // namespace dangle
