// The parts of dangle that run without a window: the interface pictures, the script played into the
// pointer, the design view, the sounds handed to the sound manager and the game's start-up checks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "game/session/play_runner.h"
#include "apps/dangle/design_view.h"
#include "apps/dangle/game_app.h"
#include "apps/dangle/game_sprites.h"
#include "game/session/script_player.h"
#include "engine/audio/null_audio_backend.h"
#include "engine/audio/synth.h"
#include "engine/input/pointer_input.h"
#include "engine/physics2d/body2d.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/primitive_meshes.h"
#include "engine/scene/layers.h"
#include "engine/services/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_sprites.h"
#include "game/level/level_view.h"
#include "game/merge/character_color_view.h"
#include "engine/render/camera.h"
#include "game/rope/chain.h"
#include "game/rope/rope.h"
#include "game/ui/mechanic_hint.h"
#include "game/ui/setting_view.h"
#include "game/ui/sound_manager.h"
#include "game/ui/ui_manager.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

namespace fs = std::filesystem;

// A fresh folder of the test's, with a file writer.
class TempDir : public dangle::testing::TempDir {
public:
    // The tag lands in the folder's name, as in "dangle-parts-game-", so folders of different
    // tests can be told apart on disk.
    explicit TempDir(const std::string& tag) : dangle::testing::TempDir("dangle-parts-" + tag + "-") {}
    // The temporary stream closes at the end of its statement, so the text is on disk before the
    // path is returned and a game or script player may open it at once. The path comes back as a
    // string because the script options take one.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path() / name) << text;
        return (Path() / name).string();
    }
};

// ---- sprites ---------------------------------------------------------------------------------------------

// Every sprite name the UI template asks for, wherever it stands ("sprite" fields and sprite pairs).
void SpriteNames(const nlohmann::json& j, std::set<std::string>& out) {
    // Walks the whole tree and gathers into a set, so a name used by several elements counts once.
    // Strings, numbers and other scalars match neither branch and end the recursion.
    if (j.is_object()) {
        for (const auto& [key, value] : j.items()) {
            // An empty name means that no picture is asked for, so it is not collected.
            if (key == "sprite" && value.is_string() && !value.get<std::string>().empty()) out.insert(value);
            // The length test keeps substr in range and leaves out a key that is nothing but the
            // suffix. "onSprite", for example, has 8 characters and its last 6 are "Sprite", so
            // each name in its array is taken.
            if (key.size() > 6 && key.substr(key.size() - 6) == "Sprite" && value.is_array())
                for (const auto& v : value) out.insert(v.get<std::string>());
            // The value is searched whatever its key, so sprites nested below an unrelated field
            // are found as well.
            SpriteNames(value, out);
        }
    } else if (j.is_array()) {
        // Array elements have no key of their own, so only the objects inside them can add names.
        for (const auto& v : j) SpriteNames(v, out);
    }
}

TEST(GameSprites, EverySpriteTheInterfaceNamesIsDrawnAndRegistered) {
    std::ifstream in(fs::path(DANGLE_CONTENT_DIR) / "templates" / "ui.json");
    std::set<std::string> wanted;
    SpriteNames(nlohmann::json::parse(in), wanted);
    // Three pairs make six names and the hand a seventh. Without this floor a template that moved
    // or changed its keys would give an empty set, and the loop below would pass without checking
    // anything.
    ASSERT_GE(wanted.size(), 7u) << "three switch pairs and the hand";
    // Clearing first makes sure that whatever Find returns was put there by RegisterGameSprites
    // and not by an earlier test in the same process.
    UiSprites::Clear();
    RegisterGameSprites();
    for (const std::string& name : wanted) {
        SCOPED_TRACE(name);
        const UiSprite* sprite = UiSprites::Find(name);
        ASSERT_NE(sprite, nullptr);
        ASSERT_TRUE(sprite->image);
        // The names listed here are the ones registered without a plate; any other name in the
        // template is expected to have onPlate set. A new plateless sprite has to be added to this
        // line.
        const bool tinted = name == "icon_hand" || name == "star" || name == "icon_lock" || name == "icon_no";
        EXPECT_EQ(sprite->onPlate, !tinted) << "switch icons and map nodes sit on their plate";
        // A picture: some of it drawn, most of it clear, nothing half-made.
        int opaque = 0, clear = 0;
        const Image& img = *sprite->image;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) {
                // Only alpha is judged. A pixel between 0.1 and 0.9, such as a softened edge,
                // counts as neither opaque nor clear.
                const float a = img.At(x, y).a;
                opaque += a > 0.9f ? 1 : 0;
                clear += a < 0.1f ? 1 : 0;
            }
        const int all = img.Width() * img.Height();
        // The bounds scale with the picture: at 64 x 64, which is 4096 pixels, more than 163 must
        // be opaque and more than 1365 clear.
        EXPECT_GT(opaque, all / 25);
        EXPECT_GT(clear, all / 3);
    }
}

TEST(GameSprites, OnAndOffLookDifferent) {
    for (const char* what : {"sound", "music", "vibrate"}) {
        // Both states are drawn at the same size, so they can be compared pixel by pixel.
        const Image on = DrawGameSprite(std::string("icon_") + what + "_on", 64);
        const Image off = DrawGameSprite(std::string("icon_") + what + "_off", 64);
        int differ = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) differ += std::abs(on.At(x, y).a - off.At(x, y).a) > 0.5f ? 1 : 0;
        // 4096 / 40 is 102 in whole numbers, so at least 103 pixels must change between drawn and
        // clear. A difference in colour alone would not count, since the comparison looks at
        // alpha.
        EXPECT_GT(differ, 64 * 64 / 40) << what;
    }
    // A name the drawing code does not know gives an empty image, which callers can test for.
    EXPECT_TRUE(DrawGameSprite("icon_teapot").Empty());
}

// ---- the game, headless ---------------------------------------------------------------------------------

class HeadlessGame : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override {
        // The game is destroyed while the console is still off, so anything it logs on its way out
        // stays out of the test's output.
        run.reset();
        Log::SetConsoleEnabled(true);
    }
    // Levels are counted from 0, so Start(4) plays 005_chains.json. The fixed seed keeps the run
    // the same each time, and an empty script leaves the option unset.
    void Start(int level, const std::string& script = "") {
        GameOptions o;
        o.dataDir = data.Path();
        o.level = level;
        o.seed = 1;
        if (!script.empty()) o.script = script;
        std::string problem;
        run = GameRun::Create(o, problem);
        ASSERT_NE(run, nullptr) << problem;
    }
    // Frames of 1/60 s with the script played before each, as the window plays it.
    bool Frames(int n, std::string& problem) {
        // Stops at the first frame whose script step fails and leaves the reason in problem; that
        // frame is not stepped. Time carries on between calls, so Frames(50) followed by
        // Frames(30) reaches frame 80.
        for (int i = 0; i < n; ++i) {
            // The script acts before the step, so a cut that falls due is already part of the
            // frame simulated next.
            if (!run->BeforeFrame(1.0 / 60.0, problem)) return false;
            run->Session().Driver().Step(1);
        }
        return true;
    }
    // Uses the script player's own lookup, so a test and a script mean the same rope by the same
    // name. The result is null when there is no match.
    Rope* RopeNamed(const std::string& name) {
        return FindScriptRope(*run->Session().Level(), name);
    }

    // Declared before run, so the folder is destroyed after the game that keeps its data there.
    TempDir data{"game"};
    std::unique_ptr<GameRun> run;
};

TEST_F(HeadlessGame, AScriptCutsTheRopeItNamesAtItsTime) {
    const std::string script = data.Write("cut.json", R"({"actions": [{"at": 1.0, "cut": "Rope 1"}]})");
    Start(0, script);
    std::string problem;
    // 50 frames are about 0.83 s, short of the cut at 1.0 s; the 30 frames further down bring the
    // time to about 1.33 s, past it.
    ASSERT_TRUE(Frames(50, problem)) << problem;
    Rope* rope = RopeNamed("Rope 1");
    ASSERT_NE(rope, nullptr);
    EXPECT_FALSE(rope->hasBeenCut) << "not before its time";
    ASSERT_TRUE(Frames(30, problem)) << problem;
    EXPECT_TRUE(rope->hasBeenCut);
    EXPECT_FALSE(RopeNamed("Rope 0")->hasBeenCut);
    EXPECT_FALSE(RopeNamed("Rope 2")->hasBeenCut);
    // One cut costs exactly one move.
    EXPECT_EQ(run->Session().Level()->remainingMoves, run->Session().Level()->totalMoves - 1);
}

// The chains level on a fresh store starts with its hint, which waits for a tap; a script played
// into the game (dangle --script) puts it away silently when its first cut is due, and wins as
// dangle-play wins headless, where no hint shows.
TEST_F(HeadlessGame, AScriptedPlayGoesPastAMechanicsHintAsItGoesHeadless) {
    const std::string solution = (fs::path(DANGLE_CONTENT_DIR) / "levels" / "solutions" / "005_chains.json").string();
    PlayOptions headless;
    headless.level = "4";
    headless.script = solution;
    headless.seed = 1;
    std::string problem;
    // The headless play comes first and supplies the expected result, moves and characters left,
    // so no figures are written into this test and a retuned level needs no change here.
    const std::optional<PlayOutcome> expected = RunPlay(headless, problem);
    ASSERT_TRUE(expected) << problem;
    // Checked separately because two plays that both lost would also agree with each other.
    ASSERT_EQ(expected->json["result"], "won");

    Start(4, solution);
    // The clips must be in place before the play: their names are what the counts at the end look
    // up in the audio backend's record.
    InstallSynthesizedSounds(*SoundManager::Instance());
    // The cast gives null for another kind of backend, which would have no list of played names to
    // read.
    auto* audio = dynamic_cast<NullAudioBackend*>(&Service<AudioBackend>::Get());
    ASSERT_NE(audio, nullptr);
    MechanicHint* hint = UIManager::Instance()->Object().FindInTree<MechanicHint>(true);
    ASSERT_NE(hint, nullptr);
    // 20 frames are a third of a second.
    ASSERT_TRUE(Frames(20, problem)) << problem;
    EXPECT_TRUE(hint->IsShowing()) << "the hint shows in the window before the script's first cut";
    // The store marks the hint as seen while it is still on screen, not when it is put away.
    EXPECT_EQ(run->Session().Store().GetInt("Hint:Chains", 0), 1);
    // Drops whatever was played during start-up, so the counts below cover only the scripted play.
    audio->Clear();
    LevelView* level = run->Session().Level();
    // Goes one frame at a time to stop as soon as the ending has played out. The cap of 1200
    // frames, 20 s of game time, keeps a play that never ends from hanging the test; the
    // comparisons below then fail instead.
    for (int i = 0; i < 60 * 20 && !level->EndingPlayedOut(); ++i) ASSERT_TRUE(Frames(1, problem)) << problem;
    EXPECT_FALSE(hint->IsShowing());
    EXPECT_EQ(std::string(LevelView::ResultName(level->GetResult())), expected->json["result"]);
    EXPECT_EQ(level->totalMoves - level->remainingMoves, expected->json["movesUsed"]);
    EXPECT_EQ(level->RemainingCharacters(), expected->json["remainingCharacters"]);
    const std::vector<std::string> played = audio->PlayedNames();
    EXPECT_EQ(std::count(played.begin(), played.end(), SoundManager::Instance()->buttonTapSound->name), 0)
        << "nothing was tapped: no tap's sound";
    EXPECT_GT(std::count(played.begin(), played.end(), SoundManager::Instance()->winSound->name), 0) << "the win is heard";
}

// A mechanic's hint lights whole characters: every character of the level lies inside the
// spotlight or outside it, none cut by its edge; and its caption's plate covers neither the
// spotlight nor any character. (The hidden characters' and the run-time ropes' levels have
// characters beside their targets; on the chains level the first place below the light lies on
// the lower characters.)
TEST_F(HeadlessGame, AMechanicsSpotlightCutsThroughNoCharacter) {
    // Summed over all four levels and checked at the end, since a spotlight that missed every
    // character would also cut through none.
    int inside = 0;
    for (const int index : {4, 6, 7, 9}) {
        SCOPED_TRACE(index);
        // Each level gets its own empty store, so no hint counts as already shown. The game of the
        // turn before is let go before the next one is made.
        TempDir fresh("spot");
        run.reset();
        GameOptions o;
        o.dataDir = fresh.Path();
        o.level = index;
        o.seed = 1;
        std::string problem;
        run = GameRun::Create(o, problem);
        ASSERT_NE(run, nullptr) << problem;
        ASSERT_TRUE(Frames(20, problem)) << problem;
        MechanicHint* hint = UIManager::Instance()->Object().FindInTree<MechanicHint>(true);
        ASSERT_TRUE(hint && hint->IsShowing());
        // The spotlight, the caption's plate and the projected characters are all compared in
        // screen pixels.
        const UiRect light = hint->spotlight->ScreenRect();
        ASSERT_GT(light.size.x, 0.0f);
        const UiRect plate = hint->caption->Object().Get<RectTransform>()->ScreenRect();
        // Passes when one rectangle ends in y before the other begins, whichever comes first;
        // being side by side does not count as clear.
        EXPECT_TRUE(plate.min.y >= light.Max().y || light.min.y >= plate.Max().y) << "the caption is clear of the light";
        const Camera& camera = *run->Session().MainCamera();
        for (const CharacterColorView* c : run->Session().Level()->Object().FindAllInTree<CharacterColorView>(false)) {
            const glm::vec3 world = c->GetTransform().Position();
            const float r = 0.6f * c->GetTransform().LossyScale().x;  // the model's outline
            const glm::vec2 centre(camera.WorldToScreenPoint(world));
            // The radius in pixels is measured by projecting a second point one world radius to
            // the side and taking its distance from the centre, so the camera's distance and field
            // of view are accounted for.
            const float radius = glm::length(glm::vec2(camera.WorldToScreenPoint(world + glm::vec3(r, 0, 0))) - centre);
            // Clamping the centre to the rectangle gives the rectangle's nearest point. For a
            // light from x 100 to 200 and a radius of 20, a centre at x 230 on the same height is
            // 30 away and so outside, while one at 210 is 10 away and cut by the edge. A centre
            // within the light has distance 0 and can only pass the test for being inside.
            const glm::vec2 near = glm::clamp(centre, light.min, light.Max());
            // Half a pixel of slack, here and in the test for being inside, lets a circle that
            // just touches the edge pass despite rounding.
            const bool out = glm::length(near - centre) >= radius - 0.5f;
            const bool in = glm::all(glm::greaterThanEqual(centre - radius, light.min - 0.5f)) &&
                            glm::all(glm::lessThanEqual(centre + radius, light.Max() + 0.5f));
            EXPECT_TRUE(in || out) << c->Object().Name() << " at " << centre.x << ", " << centre.y << " (radius " << radius
                                   << ") is cut by the spotlight " << light.min.x << ", " << light.min.y << " to "
                                   << light.Max().x << ", " << light.Max().y;
            inside += in;
            // The same nearest-point measure against the plate, but here lying inside is a failure
            // too: the whole circle must be off the plate.
            const glm::vec2 onPlate = glm::clamp(centre, plate.min, plate.Max());
            EXPECT_GE(glm::length(onPlate - centre), radius - 0.5f) << "the caption covers " << c->Object().Name();
        }
    }
    EXPECT_GT(inside, 2) << "the light falls on characters";
}

// Escape opens the settings pop-up and closes the open one, but does nothing while an undo is
// bringing the level back (the level is stepped meanwhile; a pop-up would take its input).
TEST_F(HeadlessGame, EscapeOpensAndClosesTheSettingsButWaitsForAnUndo) {
    const std::string script = data.Write("side.json", R"({"actions": [{"at": 1.0, "cut": "Side"}]})");
    Start(12, script);
    std::string problem;
    // Four seconds of play with the cut at 1.0 s leave about three seconds since the cut, enough
    // that the undo cannot finish in one call below.
    ASSERT_TRUE(Frames(60 * 4, problem)) << problem;
    // Counts only pop-ups that are not on their way out, so one still playing its exit does not
    // count as open.
    auto open = [] {
        int n = 0;
        for (SettingView* v : UIManager::Instance()->Object().FindAllInTree<SettingView>(false)) n += !v->IsClosing();
        return n;
    };
    UndoBooster& undo = run->Session().Undo();
    ASSERT_EQ(undo.Request(), UndoBooster::State::Ready);
    // RunPending returns true once the level is back. With the first limit infinite only the 10
    // can end a call early, so the undo is still running when Escape comes.
    ASSERT_FALSE(undo.RunPending({std::numeric_limits<double>::infinity(), 10})) << "spread over frames";
    run->Escape();
    EXPECT_EQ(open(), 0) << "no pop-up while the undo runs";
    while (!undo.RunPending({std::numeric_limits<double>::infinity(), 10})) run->Session().Driver().Step(1);
    // The same call that was ignored a moment ago now opens the pop-up, which shows that the undo
    // alone held it back.
    run->Escape();
    EXPECT_EQ(open(), 1);
    run->Session().Driver().RunFor(0.5f);  // past the pop-up's entry
    run->Escape();
    EXPECT_EQ(open(), 0) << "Escape closes it";
}

TEST_F(HeadlessGame, AScriptNamingARopeTheLevelLacksStopsAfterTheFirstFrame) {
    const std::string script = data.Write("bad.json", R"({"actions": [{"at": 2.0, "cut": "Rope 9"}]})");
    Start(0, script);
    std::string problem;
    // The cut is due at 2.0 s, but three frames are only 0.05 s: the name is checked when the play
    // begins, not when the cut falls due.
    EXPECT_FALSE(Frames(3, problem));
    // The message gives the script file, the place within it and the level searched, so an author
    // can find the mistake without running the game again.
    EXPECT_NE(problem.find("bad.json: /actions/0/cut: no rope named \"Rope 9\" in levels/001_first_cut.json"),
              std::string::npos)
        << problem;
}

TEST_F(HeadlessGame, TheSoundManagerGetsTheClipsMadeAtStartUp) {
    Start(1);
    SoundManager* sounds = SoundManager::Instance();
    ASSERT_NE(sounds, nullptr);
    InstallSynthesizedSounds(*sounds);
    const SynthesizedSounds& synth = SynthesizedSounds::Get();
    for (int i : {4, 5, 8, 13, 16, 17}) {
        // The size is checked before the clip is indexed, so a shorter list fails the test instead
        // of reading past its end.
        ASSERT_LT(static_cast<size_t>(i), sounds->clips.size());
        ASSERT_TRUE(sounds->clips[static_cast<size_t>(i)]) << i;
        EXPECT_FALSE(sounds->clips[static_cast<size_t>(i)]->pcm.empty()) << "clip " << i << " has its samples";
    }
    for (const AudioClipRef& c : {sounds->winSound, sounds->failSound, sounds->ropeCutSound1, sounds->ropeCutSound2,
                                  sounds->buttonTapSound}) {
        ASSERT_TRUE(c);
        EXPECT_FALSE(c->pcm.empty()) << c->name;
    }
    EXPECT_NE(sounds->ropeCutSound1, sounds->ropeCutSound2) << "two cut variants";
    // The handle is checked before it is used; the lines below reach through it to the audio
    // source.
    ASSERT_NE(sounds->bgAudio.Get(), nullptr);
    EXPECT_EQ(sounds->bgAudio->clip, synth.backgroundMusic);
    EXPECT_TRUE(sounds->bgAudio->IsPlaying()) << "the music is on by default and starts again with its samples";
    EXPECT_EQ(sounds->swipeSound->clip, synth.swipeSound);
}

// Only dangle's own main names a program for the daily level: a game run made anywhere else (this
// test program, say) starts no child process. Before, the run started whatever program it was in
// with --make-daily, and a test program started that way ran its tests again, each starting more.
TEST_F(HeadlessGame, AGameRunMadeOutsideDanglesMainStartsNoChildProcess) {
    Start(1);
    std::string problem;
    // A few frames are run so that a process started by the first frames, and not only by making
    // the game, would be noticed.
    ASSERT_TRUE(Frames(3, problem)) << problem;
    // Cleared so that the value read below can only have been set by waitpid.
    errno = 0;
    // With WNOHANG the call returns at once: 0 while a child is running, its process id if it has
    // ended, and -1 with ECHILD only when this process has no children at all.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a child process was started";
    EXPECT_EQ(errno, ECHILD);
}

// A lost store write is said on screen: a plate with the line on the interface, gone after 5 s of
// game time; a newer line takes the place of the one shown.
TEST_F(HeadlessGame, ALostWriteIsSaidOnScreenForFiveSeconds) {
    Start(1);
    std::string problem;
    ASSERT_TRUE(Frames(2, problem)) << problem;
    // Held through handles, which read as null once the object is destroyed, so the test can ask
    // about a notice that has gone.
    Handle<SceneObject> first(run->ShowSaveProblem("Progress not saved: the store is locked"));
    ASSERT_TRUE(first.Get());
    Handle<SceneObject> plate(run->ShowSaveProblem("Progress not saved: the disk is full"));
    ASSERT_TRUE(plate.Get());
    // One frame is run before the first notice is looked for, giving its removal time to take
    // effect.
    ASSERT_TRUE(Frames(1, problem)) << problem;
    EXPECT_FALSE(first.Get()) << "one notice at a time";
    ASSERT_NE(UIManager::Instance(), nullptr);
    EXPECT_EQ(plate->Parent(), &UIManager::Instance()->Object()) << "drawn with the interface";
    EXPECT_TRUE(plate->ActiveInTree());
    const Text* text = plate->FindInTree<Text>(false);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Progress not saved: the disk is full");
    // With the frame above this makes 241 frames, about 4.02 s since the notice appeared; the next
    // 120 bring it to about 6.02 s. The 5 s limit lies well between the two readings.
    ASSERT_TRUE(Frames(60 * 4, problem)) << problem;
    EXPECT_TRUE(plate.Get()) << "still shown after 4 s";
    ASSERT_TRUE(Frames(60 * 2, problem)) << problem;
    EXPECT_FALSE(plate.Get()) << "gone after 5 s";
}

TEST(GameStartUp, BadInputIsNamed) {
    TempDir data("startup");
    struct Case {
        const char* what;
        GameOptions options;
        std::string says;
    };
    GameOptions tooFar;
    // The count is read from the index, so adding a level does not break this case.
    const size_t listed = nlohmann::json::parse(std::ifstream(std::string(DANGLE_CONTENT_DIR) + "/levels/index.json"))["levels"].size();
    // Levels count from 0, so the count itself is the first number out of range: with 13 levels
    // listed, 12 would be the last valid one and 13 is refused.
    tooFar.level = static_cast<int>(listed);
    GameOptions noContent;
    noContent.contentRoot = data.Path() / "nowhere";
    GameOptions noScript;
    noScript.script = (data.Path() / "missing.json").string();
    for (Case c : {Case{"level", tooFar, "--level " + std::to_string(listed) + ": no such level: levels/index.json lists " +
                                               std::to_string(listed) + " levels (0 to " + std::to_string(listed - 1) + ")"},
                   Case{"content", noContent, "levels/index.json"}, Case{"script", noScript, "missing.json"}}) {
        SCOPED_TRACE(c.what);
        // Each case is a copy, so its data folder can be set here once for all of them.
        c.options.dataDir = data.Path();
        std::string problem;
        // A refused start returns null and puts the reason in problem; nothing is thrown.
        EXPECT_EQ(GameRun::Create(c.options, problem), nullptr);
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
}

// ---- the design view ------------------------------------------------------------------------------------

class DesignViewCase : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetConsoleEnabled(false);
        // The game's content types are registered and the layers set from the library before a
        // test builds a view from level files.
        RegisterGameContent();
        library = std::make_unique<ContentLibrary>(DANGLE_CONTENT_DIR);
        Layers::Reset();
        library->ApplyLayers();
        Scene::SetCurrent(&scene);
    }
    void TearDown() override {
        // The scene's objects are destroyed while it is still the current scene, in case their
        // teardown asks for it.
        scene.DestroyAll();
        Scene::SetCurrent(nullptr);
        Log::SetConsoleEnabled(true);
    }
    // Reports a failure but still returns the null pointer, so callers check the result before
    // using it.
    std::unique_ptr<DesignView> View(const std::string& file) {
        std::string problem;
        auto v = DesignView::Create(scene, *library, file, problem);
        EXPECT_NE(v, nullptr) << problem;
        return v;
    }
    std::unique_ptr<ContentLibrary> library;
    Scene scene;
};

TEST_F(DesignViewCase, ShowsTheLevelAsAuthoredAndNothingMoves) {
    auto view = View("levels/013_everything.json");
    ASSERT_NE(view, nullptr);
    SceneObject* level = view->LevelObject();
    std::vector<glm::vec3> before;
    // Positions are stored in tree order and matched by index after the run, which relies on the
    // second walk visiting the same characters in the same order.
    for (const CharacterColorView* c : level->FindAllInTree<CharacterColorView>(true))
        before.push_back(c->GetTransform().Position());
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(view->FigureCount(), static_cast<int>(before.size()));
    HeadlessDriver driver(scene);
    // Two seconds of stepping would let gravity move anything still simulated; the positions are
    // then compared exactly, without tolerance.
    driver.RunFor(2.0f);
    size_t i = 0;
    for (const CharacterColorView* c : level->FindAllInTree<CharacterColorView>(true))
        EXPECT_EQ(c->GetTransform().Position(), before[i++]) << c->Object().Name() << " hangs where it was authored";
    for (const Rope* r : level->FindAllInTree<Rope>(true)) {
        EXPECT_TRUE(r->ropeSegments.empty() || r->isRuntime) << r->Object().Name() << " is not built";
        EXPECT_FALSE(r->IsActiveAndEnabled());
    }
    // The level's logic and its bodies are switched off rather than removed, so their authored
    // values can still be read.
    EXPECT_FALSE(level->Get<LevelView>()->Enabled());
    for (const Body2D* b : level->FindAllInTree<Body2D>(true)) EXPECT_FALSE(b->Enabled());
    // The looks stay: the anchors' pegs.
    int shown = 0;
    for (const MeshRenderer* m : level->FindAllInTree<MeshRenderer>(false)) shown += m->IsActiveAndEnabled() ? 1 : 0;
    EXPECT_GT(shown, 10);
    EXPECT_EQ(view->Title(), "Design view: Level 013 (levels/013_everything.json)");
}

TEST_F(DesignViewCase, CharactersAreSpheresOrCubesInTheirDebugColours) {
    auto view = View("levels/013_everything.json");
    ASSERT_NE(view, nullptr);
    int cubes = 0, spheres = 0;
    for (const CharacterColorView* c : view->LevelObject()->FindAllInTree<CharacterColorView>(true)) {
        // A figure is a separate object in the scene, tied to its character only by the name
        // "Figure " plus the character's own.
        const SceneObject* figure = scene.FindObject("Figure " + c->Object().Name());
        ASSERT_NE(figure, nullptr) << c->Object().Name();
        const CharacterColorView::DesignGizmo g = c->GetDesignGizmo();
        EXPECT_EQ(figure->GetTransform().Position(), g.position);
        EXPECT_EQ(figure->Get<MeshRenderer>()->material.color, DebugColor(c->characterColorType));
        // Figures share the primitive meshes, so comparing with the shared box is enough to tell a
        // cube from a sphere.
        const bool cube = figure->Get<MeshFilter>()->mesh == SharedPrimitiveMesh(PrimitiveMesh::Box);
        EXPECT_EQ(cube, c->isBlack);
        // A cube of edge 1.2, or a sphere of radius 0.6 (the sphere mesh is 1 across).
        EXPECT_FLOAT_EQ(figure->GetTransform().LocalScale().x, 1.2f);
        (cube ? cubes : spheres)++;
    }
    // The exact count shows that the cube branch was really taken; the comparison with isBlack
    // alone would also hold in a level without hidden characters.
    EXPECT_EQ(cubes, 2) << "the level's two hidden characters";
    EXPECT_GT(spheres, 0);
}

TEST_F(DesignViewCase, DrawsARopeLineForEveryRopeAndAChainLineForEveryChain) {
    auto view = View("levels/005_chains.json");
    ASSERT_NE(view, nullptr);
    const SceneObject* level = view->LevelObject();
    std::vector<const Rope*> ropes;  // the level's rope template ties nothing: it draws no line
    for (const Rope* r : level->FindAllInTree<Rope>(true))
        if (r->startObject && r->endObject) ropes.push_back(r);
    ASSERT_FALSE(ropes.empty());
    const auto chains = level->FindAllInTree<Chain>(true);
    ASSERT_FALSE(chains.empty());
    const auto lines = view->Lines();
    int ropeLines = 0, chainLines = 0;
    for (const DesignView::Line& l : lines) {
        // A line carries no kind, only its colour, so this count works only as long as each kind
        // keeps a colour of its own.
        if (l.color == DesignView::LineColor(DesignView::Kind::Rope)) ++ropeLines;
        if (l.color == DesignView::LineColor(DesignView::Kind::Chain)) ++chainLines;
    }
    EXPECT_EQ(ropeLines, static_cast<int>(ropes.size()));
    EXPECT_EQ(chainLines, static_cast<int>(chains.size()));
    // A rope's line runs between its two bodies.
    const Rope* first = ropes.front();
    // Takes the first line to belong to the first tied rope, so rope lines must come before other
    // kinds and follow the tree's order.
    const DesignView::Line& l = lines.front();
    EXPECT_EQ(l.a, first->startObject->GetTransform().Position());
    EXPECT_EQ(l.b, first->endObject->GetTransform().Position());
}

TEST_F(DesignViewCase, ABrokenLevelIsNamed) {
    TempDir dir("design");
    // The library is rooted in a folder that holds nothing but this level, so the template it
    // refers to cannot be found.
    fs::create_directories(dir.Path() / "levels");
    std::ofstream(dir.Path() / "levels" / "broken.json") << R"({"name": "Broken", "children": [{"template": "templates/nope.json"}]})";
    ContentLibrary broken(dir.Path());
    std::string problem;
    EXPECT_EQ(DesignView::Create(scene, broken, "levels/broken.json", problem), nullptr);
    // The message must name the level file that was asked for, not just the template missing
    // beneath it.
    EXPECT_NE(problem.find("levels/broken.json"), std::string::npos) << problem;
}

}  // namespace
}  // namespace dangle
