#include "apps/dangle/game_app.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <ostream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "apps/command_line.h"
#include "apps/dangle/daily_level.h"
#include "apps/dangle/design_view.h"
#include "apps/dangle/game_look.h"
#include "apps/dangle/game_sprites.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/input/pointer_input.h"
#include "engine/render/camera.h"
#include "engine/render/font.h"
#include "engine/render/renderer.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "engine/services/startup_trace.h"
#include "engine/services/app_info.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "game/level/level_index.h"
#include "game/level/play_record.h"
#include "game/session/game_types.h"
#include "game/session/log_sinks.h"
#include "game/session/script_player.h"
#include "game/ui/sound_manager.h"
#include "game/ui/ui_manager.h"

namespace dangle {
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

void RegisterGameContent() {
    RegisterGameTypes();
    RegisterGameSprites();
}

// ---- GameRun ---------------------------------------------------------------------------------------------

struct GameRun::Script {
    // Wrapping the player in a struct defined here lets the header hold a pointer to it without
    // including script_player.h.
    ScriptPlayer player;
};

GameSession::Options::Extra DailyExtra(const DailyLevel& d) {
    return GameSession::Options::Extra{d.contentRoot, d.file, "daily_" + d.date, d.planCuts, d.number};
}

GameRun::~GameRun() {
    // The session first (it holds the call that looks at the child), then the child.
    session_.reset();
    DailyLevels::Stop(dailyMaker_);
}

std::unique_ptr<GameRun> GameRun::Create(const GameOptions& o, std::string& problem) {
    std::unique_ptr<GameRun> run(new GameRun());
    RegisterGameContent();
    run->content_ = std::make_unique<GameContent>(o.contentRoot);
    const LevelIndex* index = run->content_->Index(problem);
    if (!index) return nullptr;
    StartupTrace::Mark("game: level index read");
    if (index->levels.empty()) {
        problem = std::string(LevelIndex::PATH) + ": /levels: lists no level";
        return nullptr;
    }
    GameSession::Options so;
    so.levels = index->levels;
    so.seed = o.seed.value_or(0);
    so.mechanicHints = true;
    so.keepCheckedLevels = false;  // every level is checked now; a level is loaded for play when shown
    if (o.level) {
        if (*o.level < 0 || *o.level >= static_cast<int>(index->levels.size())) {
            problem = "--level " + std::to_string(*o.level) + ": no such level: " + LevelIndex::PATH + " lists " +
                      std::to_string(index->levels.size()) + " levels (0 to " +
                      std::to_string(index->levels.size() - 1) + ")";
            return nullptr;
        }
        so.startIndex = *o.level;
    }
    run->dataDir_ = o.dataDir ? *o.dataDir : DefaultDataDirectory();
    so.dataDir = run->dataDir_;

    std::optional<PlayScript> script;
    if (o.script) {
        script = PlayScript::Load(*o.script, problem);
        if (!script) return nullptr;
    }
    // The daily level: a date given is made (or read back) now, before the session (its generator
    // plays headless sessions of its own); in play, today's is read back, or made by a child
    // process meanwhile and picked up when the map next opens.
    std::string today;
    if (o.daily) {
        if (!DailyLevels::DateNumber(*o.daily)) {
            problem = "--daily " + *o.daily + ": not a date (YYYY-MM-DD)";
            return nullptr;
        }
        std::string why;
        if (std::optional<DailyLevel> d = DailyLevels::Prepare(run->dataDir_, o.contentRoot, *o.daily, why)) so.daily = DailyExtra(*d);
        else Log::Error(why + "; the map offers no daily level");
    } else if (o.window.frames == 0 && !o.script) {
        today = DailyLevels::Today();
        if (std::optional<DailyLevel> d = DailyLevels::Find(run->dataDir_, today)) so.daily = DailyExtra(*d);
    }
    StartupTrace::Mark("game: daily level looked for");
    run->session_ = GameSession::Create(*run->content_, so, problem);
    if (!run->session_) return nullptr;
    StartupTrace::Mark("game: session made");
    if (!today.empty() && !so.daily && o.dailyMaker) {
        const int pid = DailyLevels::MakeInBackground(*o.dailyMaker, run->dataDir_, o.contentRoot, today);
        if (pid < 0) Log::Error("The daily level of " + today + " cannot be made: no child process");
        else Log::Info("The daily level of " + today + " is being made (process " + std::to_string(pid) + ")");
        run->dailyMaker_ = pid;
        GameRun* self = run.get();
        run->session_->Manager()->findDaily = [self, today] {
            if (!DailyLevels::Ended(self->dailyMaker_)) return;
            self->dailyMaker_ = -1;  // reaped: the id may belong to another process from now on
            if (std::optional<DailyLevel> d = DailyLevels::Find(self->dataDir_, today)) self->session_->AddDaily(DailyExtra(*d));
        };
    }
    if (o.record) {
        PlayRecorder& recorder = run->session_->GetScene().System<PlayRecorder>();
        recorder.SetOutputFile(*o.record);
        if (!recorder.OutputWritten()) {
            problem = "--record " + o.record->string() + ": cannot be written";
            return nullptr;
        }
    }
    if (script) {
        const int start = std::clamp(run->session_->Store().GetInt("lvl", 0), 0, static_cast<int>(so.levels.size()) - 1);
        run->script_ = std::make_unique<Script>(Script{ScriptPlayer(std::move(*script), *o.script, so.levels[static_cast<size_t>(start)])});
        // The scripted pointer drives the input; the window's own pointer is left out.
        run->session_->GetScene().System<PointerInput>().Scripted();
    }
    return run;
}

void InstallSynthesizedSounds(SoundManager& manager) {
    const SynthesizedSounds& synth = SynthesizedSounds::Get();
    // The table only grows. With 3 clips in the manager and 5 made here it becomes 5 long; a
    // longer table keeps its extra clips.
    if (manager.clips.size() < synth.clips.size()) manager.clips.resize(synth.clips.size());
    // A slot for which no sound was made keeps the clip the manager already had.
    for (size_t i = 0; i < synth.clips.size(); ++i)
        if (synth.clips[i]) manager.clips[i] = synth.clips[i];
    manager.winSound = synth.winSound;
    manager.failSound = synth.failSound;
    manager.ropeCutSound1 = synth.ropeCutSound1;
    manager.ropeCutSound2 = synth.ropeCutSound2;
    manager.buttonTapSound = synth.buttonTapSound;
    // The swipe and music sources are optional links, so a manager without them still gets its
    // other sounds.
    if (AudioSource* swipe = manager.swipeSound.Get()) swipe->clip = synth.swipeSound;
    if (AudioSource* music = manager.bgAudio.Get()) {
        music->clip = synth.backgroundMusic;
        // The music started when the scene was made, without samples and before the window's
        // sound device: it starts again on the device.
        if (music->Enabled()) manager.EnableBgSound(true);
    }
}

void ShowDebugControls(Scene& scene, bool show) {
    const UIManager* ui = UIManager::In(&scene);
    if (!ui) return;
    if (Text* label = ui->levelIdTextViewForDebug.Get()) label->Object().SetActive(show);
    // The level-skip controls: the buttons whose authored call is the UI manager's level skip.
    for (Button* b : ui->Object().FindAllInTree<Button>(true))
        for (const ButtonCall& call : b->onClick)
            if (call.method == "GoToNextLevelInstant") b->Object().SetActive(show);
}

void GameRun::Attach(AppWindow& window) {
    window.Attach(GetScene());
    if (Renderer* renderer = window.GetRenderer()) GameLook::Apply(GetScene(), *renderer);
    if (SoundManager* sounds = SoundManager::In(&GetScene())) InstallSynthesizedSounds(*sounds);
    ShowDebugControls(GetScene(), Service<AppInfo>::Get().IsDebugBuild());
}

SceneObject* GameRun::ShowSaveProblem(const std::string& line) {
    Scene& scene = GetScene();
    UIManager* ui = UIManager::In(&scene);
    if (!ui) return nullptr;
    if (SceneObject* old = saveNotice_.Get()) scene.DestroyNow(old);
    SceneObject& root = ui->Object();
    SceneObject* plate = scene.CreateObject("Save Notice", &root);
    plate->SetLayer(root.Layer());
    auto* rect = plate->Add<RectTransform>();
    rect->sizeDelta = glm::vec2(1000.0f, 150.0f);
    rect->anchoredPosition = glm::vec2(0.0f, 520.0f);  // under the moves counter
    plate->Add<UiImage>()->color = Color(0.69f, 0.23f, 0.18f, 0.92f);
    SceneObject* label = scene.CreateObject("Text", plate);
    label->SetLayer(root.Layer());
    auto* labelRect = label->Add<RectTransform>();
    labelRect->anchorMin = glm::vec2(0.0f);
    labelRect->anchorMax = glm::vec2(1.0f);
    labelRect->sizeDelta = glm::vec2(-40.0f, 0.0f);
    auto* text = label->Add<Text>();
    text->text = line;
    text->fontSize = 34;
    text->color = Color(1.0f, 1.0f, 1.0f, 1.0f);
    scene.Destroy(plate, SAVE_NOTICE_SECONDS);
    saveNotice_ = Handle<SceneObject>(plate);
    return plate;
}

void GameRun::Escape() {
    UIManager* ui = UIManager::In(&GetScene());
    // (Not while an undo brings the level back: the level is stepped meanwhile.)
    if (!ui || session_->Undo().Pending()) return;
    for (SettingView* open : ui->Object().FindAllInTree<SettingView>(false))
        if (open->Object().ActiveInTree() && !open->IsClosing()) {
            open->OnCloseBtnClicked();
            return;
        }
    ui->OnSettingBtnClicked();
}

bool GameRun::BeforeFrame(double frameTime, std::string& problem) {
    // The undo button's undo, between frames (its replay steps the scene), a frame's budget at a
    // time; the script waits until the level is back (no time passes for the player meanwhile).
    UndoBooster& undo = session_->Undo();
    undo.RunPending({UndoBooster::FRAME_BUDGET_MS});
    if (!script_ || undo.Pending()) return true;
    Scene& scene = GetScene();
    return script_->player.BeforeFrame(scene, session_->Level(), session_->MainCamera(),
                                       scene.System<PointerInput>().Scripted(), frameTime, problem, &session_->Undo());
}

// ---- the program -------------------------------------------------------------------------------------------

int GameMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    const Clock::time_point started = Clock::now();
    StartupTrace::Mark("main");
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    GameOptions o;
    if (const std::string problem = o.window.TakeArguments(args); !problem.empty()) {
        err << "dangle: " << problem << "\nRun with --help for more information.\n";
        return GameOptions::EXIT_BAD_INPUT;
    }

    CLI::App app{"Dangle: cut the ropes, land the characters, merge three of a colour.", "dangle"};
    int level = -1;
    std::string seed, dataDir, script, viewLevel, content, record;
    bool verbose = false, startupTrace = false;
    app.add_option("--level", level, "start at this level: an index into levels/index.json, counting from 0 "
                                     "(--level 0 is the level the screen calls Level 1)")->check(CLI::NonNegativeNumber);
    auto* seedOption = app.add_option("--seed", seed, "seed of the random generator (default: the clock; 0 with --frames)");
    app.add_option("--data-dir", dataDir, "where progress and settings are kept (default: the user's data directory)");
    app.add_option("--record", record, "write the play's inputs to FILE as a dangle-play script (swipes in screen pixels, "
                                       "times from the level's first frame)");
    app.add_option("--script", script, "play the swipes of a dangle-play script (JSON) into the window (the mouse is not read then)");
    app.add_option("--view-level", viewLevel, "the design view of a level (an index, or a level file), as authored");
    std::string daily, makeDaily;
    app.add_option("--daily", daily, "the daily level of this date, YYYY-MM-DD (default: today's; none with --frames or --script)");
    app.add_option("--make-daily", makeDaily, "make the daily level of this date in the data directory, and quit")->group("");
    app.add_option("--content", content, "the content root")->group("");
    app.add_flag("--verbose", verbose, "write the game's log on the error stream");
    app.add_flag("--startup-trace", startupTrace, "print where the time from start to the first frame shown went");
    app.set_version_flag("--version", std::string("dangle ") + DANGLE_VERSION);
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        out << app.help() << "\n" << AppWindow::Options::Help();
        return 0;
    } catch (const CLI::CallForVersion&) {
        out << "dangle " << DANGLE_VERSION << "\n";
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        std::replace(what.begin(), what.end(), '\n', ' ');
        err << "dangle: " << what << "\nRun with --help for more information.\n";
        return GameOptions::EXIT_BAD_INPUT;
    }
    if (level >= 0) o.level = level;
    if (*seedOption) {
        uint64_t value = 0;
        if (!ParseSeed(seed, value)) {
            err << "dangle: " << SeedProblem(seed) << "\n";
            return GameOptions::EXIT_BAD_INPUT;
        }
        o.seed = value;
    } else if (o.window.frames == 0)
        o.seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    if (!dataDir.empty()) o.dataDir = fs::path(dataDir);
    if (!script.empty()) o.script = script;
    if (!record.empty()) o.record = fs::path(record);
    if (!viewLevel.empty()) o.viewLevel = viewLevel;
    if (!daily.empty()) o.daily = daily;
    {
        std::error_code ec;
        if (const fs::path self = fs::read_symlink("/proc/self/exe", ec); !ec) o.dailyMaker = self;
    }
    // (Before the child's making: it makes the level with the content its game plays.)
    if (!content.empty()) o.contentRoot = content;
    if (!makeDaily.empty()) {
        // The game's child, making the day's level while the game plays (its log is its own).
        Log::SetConsoleEnabled(false);
        std::string problem;
        const fs::path dir = o.dataDir ? *o.dataDir : DefaultDataDirectory();
        const std::optional<DailyLevel> d = DailyLevels::Prepare(dir, o.contentRoot, makeDaily, problem);
        if (!d) {
            err << "dangle: " << problem << "\n";
            return GameOptions::EXIT_BAD_INPUT;
        }
        out << "dangle: the daily level of " << d->date << " is ready: " << (d->contentRoot / d->file).string() << "\n";
        return 0;
    }
    if (o.script && o.viewLevel) {
        err << "dangle: --script plays a level; the design view (--view-level) does not play\n";
        return GameOptions::EXIT_BAD_INPUT;
    }

    // The log goes to dangle.log in the data directory (and with --verbose to the error stream).
    Log::SetConsoleEnabled(false);
    StreamLogSink streamLog(err);
    ScopedLogSink verboseOn(&streamLog, verbose);
    std::unique_ptr<FileLogSink> fileLog;
    if (!o.viewLevel) {
        const fs::path dir = o.dataDir ? *o.dataDir : DefaultDataDirectory();
        std::error_code ec;
        fs::create_directories(dir, ec);
        fileLog = std::make_unique<FileLogSink>(dir / GameOptions::LOG_FILE);
    }
    ScopedLogSink fileOn(fileLog.get(), fileLog && fileLog->IsOpen());

    if (o.viewLevel) return RunDesignView(o, out, err);

    // The sounds are made meanwhile, on a thread of their own, ready when the window attaches.
    StartupTrace::Mark("arguments read, log open");
    std::future<void> sounds = std::async(std::launch::async, [] {
        SynthesizedSounds::Get();
        StartupTrace::Mark("sounds made");
    });
    // The game is made on a thread while the window and its OpenGL context open (loading the
    // driver takes about as long as the game). The window opens hidden and keeps its services (the
    // sound device among them) to itself until the game attaches, so the game is made as it would
    // be without a window; bad input is named first and shows no window. Its sounds move to the
    // window's sound device when it attaches.
    std::string problem;
    double gameMs = 0.0;
    std::future<std::unique_ptr<GameRun>> made = std::async(std::launch::async, [&o, &problem, &gameMs, started] {
        std::unique_ptr<GameRun> game = GameRun::Create(o, problem);
        gameMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        StartupTrace::Mark("game made");
        // The glyphs of the texts the first frame shows are baked meanwhile too (the window takes
        // longer to open than the game to be made).
        if (game)
            if (const std::shared_ptr<Font> font = Font::Default())
                for (const Text* text : game->GetScene().FindAll<Text>()) font->Measure(text->text, Font::BAKE_SIZE);
#if defined(__GLIBC__)
        // What the game's making let go (the level checks, files read, the font's first reads) is
        // given back to the system: it lies in this thread's own allocator arena, which the main
        // thread's drawing would not reuse.
        malloc_trim(0);
#endif
        StartupTrace::Mark("first frame's glyphs baked");
        return game;
    });
    AppWindow::Options windowOptions = o.window;
    windowOptions.hidden = true;
    windowOptions.servicesAtAttach = true;
    std::string windowProblem;
    std::unique_ptr<AppWindow> window = AppWindow::Open(windowOptions, windowProblem);
    const double windowMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    std::unique_ptr<GameRun> run = made.get();
    if (!run) {
        window.reset();
        err << "dangle: " << problem << "\n";
        return GameOptions::EXIT_BAD_INPUT;
    }
    if (problem = o.window.TakeSettings(run->Session().Library().Settings()); !problem.empty()) {
        run.reset();
        window.reset();
        err << "dangle: " << problem << "\n";
        return GameOptions::EXIT_BAD_INPUT;
    }
    if (!window) {
        run.reset();
        err << "dangle: " << windowProblem << "\n"
            << "dangle needs a display with OpenGL 3.3: run it on a desktop, or under a virtual display "
               "(xvfb-run -a dangle --screenshot shot.png)\n";
        return AppWindow::EXIT_NO_WINDOW;
    }
    window->SetMsaaSetting(o.window.msaaSetting);
    const double madeMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    sounds.wait();
    StartupTrace::Mark("sounds waited for");
    run->Attach(*window);
    window->Show();
    StartupTrace::Mark("game attached to the window");
    Log::Info("Start-up: the game made (on a thread) " + std::to_string(static_cast<int>(gameMs)) + " ms, the window opened " +
              std::to_string(static_cast<int>(windowMs)) + " ms, the sounds and the drawing ready " +
              std::to_string(static_cast<int>(std::chrono::duration<double, std::milli>(Clock::now() - started).count() - madeMs)) +
              " ms later");
    auto* sqlite = dynamic_cast<SqliteStore*>(&run->Session().Store());
    // A write that is lost (the file locked by another program, a full disk) is said on the
    // terminal and on screen.
    if (sqlite)
        sqlite->SetFailureListener([&err, &run](const std::string& line) {
            err << "dangle: " << line << "\n";
            run->ShowSaveProblem("Progress not saved: " + line);
        });
    out << "dangle " << DANGLE_VERSION << ": progress in " << run->DataDir().string()
        << (sqlite && sqlite->IsInMemory() ? " (cannot be written: this run's progress will not be kept)" : "") << "\n";
    if (sqlite && sqlite->IsInMemory()) run->ShowSaveProblem("Progress cannot be saved: this run's progress will not be kept");
    if (o.window.sound && !window->HasSound()) out << "dangle: no sound device here: playing without sound\n";

    Scene& scene = run->GetScene();
    bool reportedFirstFrame = false;
    int code = 0;
    const double frameTime = o.window.frames > 0 ? AppWindow::FIXED_FRAME_TIME : 1.0 / 60.0;
    // Escape on a desktop: the settings pop-up, or closes the one that is open.
    window->onEscape = [&] { run->Escape(); };
    window->onFirstFrame = [&] {
        if (startupTrace) out << "dangle: start-up\n" << StartupTrace::Format(StartupTrace::Steps()) << std::flush;
    };
    window->onClose = [&] {
        // Every write is committed as it happens; closing only says where it went.
        Log::Info("Closing: progress kept in " + run->DataDir().string());
    };
    const int windowCode = window->Run(scene, [&] {
        // (A screenshot run draws only its last frame: nothing to report then.)
        if (!reportedFirstFrame && scene.Clock().frameCount >= 1 && o.window.screenshot.empty()) {
            reportedFirstFrame = true;
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            Log::Info("First frame drawn " + std::to_string(static_cast<int>(ms)) + " ms after start");
        }
        // A screenshot run shows no window: only its last frame needs drawing.
        if (!o.window.screenshot.empty() && o.window.frames > 0)
            if (Renderer* renderer = window->GetRenderer())
                renderer->drawing = static_cast<int>(scene.Clock().frameCount) + 1 >= o.window.frames;
        if (scene.Clock().frameCount == 1) run->Session().FinishSetUp();  // the first frame has run
        std::string scriptProblem;
        if (!run->BeforeFrame(frameTime, scriptProblem)) {
            err << "dangle: " << scriptProblem << "\n";
            code = GameOptions::EXIT_BAD_INPUT;
            window->RequestClose();
        }
    });
    if (windowCode == AppWindow::EXIT_SCREENSHOT_FAILED) err << "dangle: " << window->ScreenshotProblem() << "\n";
    if (sqlite) sqlite->SetFailureListener(nullptr);
    run.reset();  // sound sources stop while the device is still open
    window.reset();
    return code != 0 ? code : windowCode;
}

}  // namespace dangle
