/*
 * Writes small levels as JSON text and runs them in a scene against a temporary copy of the game's
 * content. The node helpers make children, FixtureLevel wraps them into a level, WriteLevel saves
 * it, and LoadLevel reads it back as a template that is either copied into the scene or handed to
 * a level manager. Both ways leave the running instance in level, where Find and Cut look. The
 * constructor sets process-wide state such as layers, physics settings and the default library,
 * which the destructor clears or resets in part, so two worlds must not be alive at once.
 */
#include "tests/game/level/level_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "engine/physics2d/physics2d_settings.h"
#include "engine/scene/layers.h"
#include "game/level/level_manager.h"
#include "game/level/level_types.h"
#include "game/ui/tutorial_script.h"
#include "game/rope/rope.h"
#include "game/session/game_content.h"
#include "tests/support/temp_dir.h"

namespace dangle::testing_level {
namespace fs = std::filesystem;

// Searching backwards from position 0 can match only at the start, so "UpdateMoves" finds
// "UpdateMoves 3/5" but not a call that has the word further in.
std::vector<Call> RecordingUi::Of(const std::string& prefix) const {
    std::vector<Call> out;
    for (const auto& c : calls)
        if (c.what.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

std::vector<std::string> RecordingFeedback::Names() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.what);
    return out;
}

// Compares the whole text, unlike RecordingUi::Of: "cut1" does not count "cut10".
int RecordingFeedback::Count(const std::string& what) const {
    int n = 0;
    for (const auto& c : calls) n += c.what == what;
    return n;
}

// The first four children have fixed places, and the level's ropeTemplate refers to child 3, so a
// new built-in child would shift that reference and those in the fixtures.
std::string FixtureLevel(const std::string& levelFields, const std::string& children, const std::string& slots,
                         const std::string& points) {
    // Extra fields follow the built-in ones. A row that names characterToEnumMapping again
    // therefore gives the key twice and relies on the later value being the one used.
    std::string fields = levelFields.empty() ? "" : ", " + levelFields;
    return R"({"name": "Fixture", "components": [{"type": "LevelView",
        "characterToEnumMapping": "assets/character_mapping.json",
        "defaultRopeSettings": "assets/default_rope_settings.json",
        "ropeTemplate": {"ref": "/children/3"})" +
           fields + R"(}],
      "children": [
        {"template": "templates/)" +
           slots + R"(.json"},
        {"template": "templates/)" +
           points + R"(.json"},
        {"template": "templates/triggers.json"},
        {"template": "templates/rope_template.json"})" +
           (children.empty() ? "" : ",\n" + children) + "]}";
}

namespace {
// Gives the short form of a number, 8 as "8" and 0.5 as "0.5", with at most six significant
// digits.
std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
}  // namespace

std::string Anchor(const std::string& name, float x, float y) {
    return R"({"template": "templates/anchor.json", "name": ")" + name + R"(", "position": [)" + Num(x) + ", " + Num(y) +
           ", 0]}";
}
// The extra text is pasted after the closed "set" object, so it must bring its own leading comma,
// unlike the fields of RopeNode.
std::string Character(const std::string& name, const std::string& colour, float x, float y, const std::string& extra) {
    return R"({"template": "templates/level_character.json", "name": ")" + name + R"(", "position": [)" + Num(x) + ", " +
           Num(y) + R"(, 0], "set": {"CharacterColorView": {"characterColorType": ")" + colour + R"("}})" + extra + "}";
}
std::string Joint(const std::string& name, float x, float y) {
    return R"({"template": "templates/joint.json", "name": ")" + name + R"(", "position": [)" + Num(x) + ", " + Num(y) +
           ", 0]}";
}
// The ends are indices into the finished children list, built-in four included. Extra fields come
// after both ends, so a "startObject": null among them repeats the key and is meant to replace the
// reference.
std::string RopeNode(const std::string& name, int start, int end, const std::string& ropeFields) {
    return R"({"template": "templates/rope.json", "name": ")" + name +
           R"(", "set": {"Rope": {"startObject": {"ref": "/children/)" + std::to_string(start) +
           R"("}, "endObject": {"ref": "/children/)" + std::to_string(end) + R"("})" +
           (ropeFields.empty() ? "" : ", " + ropeFields) + "}}}";
}
std::string ChainNode(const std::string& name, int rb1, int rb2) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Chain", "rb1": {"ref": "/children/)" +
           std::to_string(rb1) + R"("}, "rb2": {"ref": "/children/)" + std::to_string(rb2) +
           R"("}, "linkTemplate": {"template": "templates/chain_link.json"}}]})";
}
// An argument may itself be a joined list, as SOUND is in the level checker's table, since only
// text is put together.
std::string Nodes(std::initializer_list<std::string> nodes) {
    std::string out;
    for (const auto& n : nodes) out += (out.empty() ? "" : ",\n") + n;
    return out;
}

// Types are registered before any content that names them is loaded, and the content is copied
// before the library is opened on it.
LevelWorld::LevelWorld() {
    Log::SetConsoleEnabled(false);
    RegisterLevelTypes();
    TypeRegistry::Register<TutorialScript>();
    root = dangle::testing::MakeTempDir("dangle_level_test_");
    // Made up front because WriteLevel does not create folders; the shipped levels, when there are
    // any, are then copied into it.
    fs::create_directories(root / "levels");
    const fs::path content(DANGLE_CONTENT_DIR);
    fs::copy(content / "settings.json", root / "settings.json");
    fs::copy(content / "templates", root / "templates", fs::copy_options::recursive);
    fs::copy(content / "assets", root / "assets", fs::copy_options::recursive);
    if (fs::exists(content / "levels")) fs::copy(content / "levels", root / "levels", fs::copy_options::recursive);
    // Layers are shared by the whole process, so those of an earlier test are dropped before this
    // library's are applied.
    Layers::Reset();
    library = std::make_unique<ContentLibrary>(root);
    library->ApplyLayers();
    std::vector<ContentError> errors;
    ReadPhysics2DSettings(*library, Physics2DSettings::Global(), &errors);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    ContentLibrary::SetDefault(library.get());
    analytics.AddSink(&sink);

    // The two recorders are components of this object, so the scene owns them and the pointers
    // kept here last only until it is emptied.
    game = scene.CreateObject("Game");
    ui = game->Add<RecordingUi>();
    input = game->Add<RecordingInput>();
    LevelUi::SetInstance(ui);
    LevelInputSwitch::SetInstance(input);
    LevelFeedback::SetInstance(&feedback);
}

// The instance pointers are cleared before the scene destroys the recorders they point to, and the
// library stays the default until the scene's objects are gone.
LevelWorld::~LevelWorld() {
    LevelFeedback::SetInstance(nullptr);
    LevelUi::SetInstance(nullptr);
    LevelInputSwitch::SetInstance(nullptr);
    scene.DestroyAll();
    ContentLibrary::SetDefault(nullptr);
    Physics2DSettings::Global() = Physics2DSettings{};
    Log::SetConsoleEnabled(true);
    std::error_code ec;
    // The error code overload reports a failed removal without throwing, which in a destructor
    // would end the process.
    fs::remove_all(root, ec);
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read right after. An existing file is replaced.
void LevelWorld::WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories((root / path).parent_path());
    std::ofstream(root / path) << text;
}

std::string LevelWorld::WriteLevel(const std::string& name, const std::string& json) {
    const std::string path = "levels/" + name + ".json";
    std::ofstream(root / path) << json;
    return path;
}

// Gives the view on the template itself, which is const and not part of the scene. Null means the
// file did not load or its root has no LevelView.
const LevelView* LevelWorld::LoadLevel(const std::string& path) {
    std::vector<ContentError> errors;
    const SceneObject* tpl = library->LoadTemplate(path, &errors);
    for (const auto& e : errors) ADD_FAILURE() << e.ToString();
    if (!tpl) return nullptr;
    const LevelView* view = tpl->Get<LevelView>();
    EXPECT_NE(view, nullptr) << path << " has no LevelView on its root";
    return view;
}

// With frames at 0 the caller gets the level after activation but before the first step.
LevelView* LevelWorld::PlaceLevel(const std::string& path, int frames) {
    const LevelView* tpl = LoadLevel(path);
    if (!tpl) return nullptr;
    level = scene.Copy(*tpl, nullptr, tpl->GetTransform().Position(), tpl->GetTransform().Rotation());
    level->Object().SetActive(true);
    if (frames > 0) Frames(frames);
    return level;
}

LevelView* LevelWorld::PlaceFixture(const std::string& levelFields, const std::string& children, int frames,
                                    const std::string& slots) {
    // Counts over the whole process, so two fixtures placed in one test get different paths, such
    // as fixture_1 and fixture_2.
    static int n = 0;
    return PlaceLevel(WriteLevel("fixture_" + std::to_string(++n), FixtureLevel(levelFields, children, slots)), frames);
}

LevelView* LevelWorld::StartWithManager(const std::string& path, int frames) {
    const LevelView* tpl = LoadLevel(path);
    if (!tpl) return nullptr;
    SceneObject* o = scene.CreateObject("Level Manager");
    // The object stays inactive while the manager is added, so its level list is filled before
    // activation. The current level is read straight after that, with no frame in between.
    o->SetActive(false);
    manager = o->Add<LevelManager>();
    manager->levelViews.emplace_back(tpl);
    o->SetActive(true);
    level = manager->CurrentLevel();
    if (frames > 0) Frames(frames);
    return level;
}

LevelView* LevelWorld::StartFixtureWithManager(const std::string& levelFields, const std::string& children,
                                               const std::string& slots) {
    // A counter of its own is enough, since the "managed_" prefix keeps these files apart from
    // those of PlaceFixture.
    static int n = 0;
    return StartWithManager(WriteLevel("managed_" + std::to_string(++n), FixtureLevel(levelFields, children, slots)));
}

// Gives null before a level has been placed, and Get passes that null on.
SceneObject* LevelWorld::Find(const std::string& path) const { return level ? level->Object().FindChild(path) : nullptr; }

bool LevelWorld::Cut(const std::string& ropePath) {
    Rope* rope = Get<Rope>(ropePath);
    EXPECT_NE(rope, nullptr) << "no rope " << ropePath;
    return rope && Cut(*rope);
}

bool LevelWorld::Cut(Rope& rope) {
    // The chain's last entry is the end body; cut one of the segments before it.
    const size_t segments = rope.ropeSegments.size() > 1 ? rope.ropeSegments.size() - 1 : rope.ropeSegments.size();
    if (segments == 0) return false;
    // With six entries, five are segments and index 2 is cut. A lone entry counts as a segment
    // itself.
    SceneObject* middle = rope.ropeSegments[segments / 2].Get();
    // The entry can outlive the object it refers to; then nothing is cut and the result is false.
    if (!middle) return false;
    rope.SliceFrom(*middle, Layers::NameToLayer("Broken Rope"));
    return true;
}

std::vector<std::string> LevelWorld::AnalyticsNames() const { return sink.Names(); }

}  // namespace dangle::testing_level
