#pragma once
// dangle: the game in a window.
//
//   dangle                          play, progress in the user's data directory
//   dangle --level 3 --seed 7       start at level index 3 with random seed 7
//   dangle --screenshot shot.png --frames 120        draw 120 frames of 1/60 s, save the view, quit
//   dangle --script cuts.json       play a dangle-play script into the window's input
//   dangle --view-level 4           the design view of level index 4 (as authored, not built)
//   dangle --record play.json       write the play's inputs as a dangle-play script (rewritten after
//                                   every swipe and undo; a new level starts it afresh)
//
// The run's log is written to dangle.log in the data directory (--verbose: also on the error
// stream). Exit status: 0 after play; 2 on bad input (an unknown option or level, a broken script or level
// file), with one line naming the problem; 3 when no window with OpenGL 3.3 can be opened (no
// display); 4 when the screenshot cannot be written (with one line saying why); 1 on an internal
// error (one line).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "game/session/game_session.h"
#include "engine/platform/app_window.h"

namespace dangle {

struct GameOptions {
    static constexpr int EXIT_BAD_INPUT = 2;
    static constexpr const char* LOG_FILE = "dangle.log";  // the run's log, in the data directory

    AppWindow::Options window;
    std::optional<std::filesystem::path> dataDir;  // default: DefaultDataDirectory()
    std::optional<int> level;                      // index into levels/index.json
    std::optional<uint64_t> seed;                  // default: 0 for --frames runs, else the clock
    std::optional<std::string> script;
    std::optional<std::filesystem::path> record;   // the play's inputs as a dangle-play script
    std::optional<std::string> viewLevel;          // an index, or a level file
    // The date of the daily level (YYYY-MM-DD); without it, today's in play, none in runs with
    // --frames or --script.
    std::optional<std::string> daily;
    // The program that makes today's daily level in a child process (`PROGRAM --make-daily DATE`).
    // dangle's own main names itself; without it (tests, tools that make a game run) no child
    // process is started and only a daily level already made is offered.
    std::optional<std::filesystem::path> dailyMaker;
    std::filesystem::path contentRoot = DANGLE_CONTENT_DIR;
};

class SoundManager;

// Every component type and sprite the game's content uses, registered (safe to call again).
void RegisterGameContent();
// Gives the sound manager the clips the game makes at start-up (SynthesizedSounds): the clip table,
// the named effects, the swipe loop and the music, which restarts with its samples when it is on.
void InstallSynthesizedSounds(SoundManager& manager);
// Shows or hides the UI's debug label and level-skip controls (the buttons that call the UI
// manager's GoToNextLevelInstant): shown in debug builds only.
void ShowDebugControls(Scene& scene, bool show);

// The game session in a window: made after the window, so that its sounds find the device.
// Also what the benchmark drives.
class GameRun {
public:
    // Opens nothing: loads the content and builds the scene. Nullptr with `problem` on bad input.
    static std::unique_ptr<GameRun> Create(const GameOptions& options, std::string& problem);
    ~GameRun();

    // Puts the scene into `window`: renderer, pointer (the scripted one when a script was given),
    // the UI drawing, the game's look, the sounds made at start-up, and the debug controls of
    // debug builds.
    void Attach(AppWindow& window);
    // Called before each frame: takes the undo the undo button asked for (within a frame's budget:
    // a long one goes on before the frames that follow), plays the script. False
    // with `problem` when the script names a rope the level does not have.
    bool BeforeFrame(double frameTime, std::string& problem);

    // Escape on a desktop: opens the settings pop-up, or closes the one that is open; nothing
    // while an undo is bringing the level back.
    void Escape();

    // Says a lost store write on screen: a plate with `line` under the top band of the interface
    // for SAVE_NOTICE_SECONDS of game time (a newer one takes its place). Returns the plate.
    static constexpr float SAVE_NOTICE_SECONDS = 5.0f;
    SceneObject* ShowSaveProblem(const std::string& line);

    GameSession& Session() { return *session_; }
    Scene& GetScene() { return session_->GetScene(); }
    const std::filesystem::path& DataDir() const { return dataDir_; }

private:
    GameRun() = default;
    struct Script;
    std::unique_ptr<GameContent> content_;  // the run's content, outliving the session
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<Script> script_;
    std::filesystem::path dataDir_;
    Handle<SceneObject> saveNotice_;
    // The child process making today's daily level, until it has ended (-1 then). A run that ends
    // stops it: no process of the game outlives the game.
    int dailyMaker_ = -1;
};

struct DailyLevel;
// A daily level as the game session's extra level (its own stars key "daily_<date>").
GameSession::Options::Extra DailyExtra(const DailyLevel& d);

// The program: parses the command line, opens the window and plays. Returns the exit status.
int GameMain(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace dangle
