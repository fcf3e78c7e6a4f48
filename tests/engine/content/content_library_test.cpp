/*
 * Loads small JSON files through ContentLibrary and ReadWholeFile and checks both the objects that
 * come out and the exact wording of the errors. The fixture gives each test a folder of its own
 * under the temporary directory, with settings, one asset and one template, and makes the library
 * on that folder; a test then writes its level file and loads it. Good input is checked field by
 * field. Bad input goes through ErrorsOf, which turns the errors into "file: pointer: problem"
 * strings and expects that nothing was loaded. The types declared first exist so that the loader
 * has a field of each kind to fill.
 */
#include "engine/content/content_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "tests/support/temp_dir.h"

namespace dangle {

enum class Shade { None, Red, Blue };
// The second argument is the word that error messages use for this type: the value "Purpel" is
// reported as unknown colour "Purpel", not as an unknown Shade. The quoted names are the ones
// content files must write.
DANGLE_ENUM_INFO(Shade, "colour", {Shade::None, "None"}, {Shade::Red, "Red"}, {Shade::Blue, "Blue"})

namespace {

namespace fs = std::filesystem;

// An asset type, kept in a file of its own and reached through AssetRef. TYPE_NAME has to equal
// the "type" value in that file, "TestSettings" in the one SetUp writes. The names given to Field
// are the JSON keys.
struct Settings {
    static constexpr const char* TYPE_NAME = "TestSettings";
    static void Reflect(FieldBuilder<Settings>& b) { b.Field("distance", &Settings::distance).Field("count", &Settings::count); }
    float distance = 0;
    int count = 0;
};

// The element of an array field. It carries a reference inside a struct inside an array, so
// resolving references must reach below the component's own fields.
struct Pair {
    static constexpr const char* TYPE_NAME = "TestPair";
    static void Reflect(FieldBuilder<Pair>& b) { b.Field("a", &Pair::a).Field("shade", &Pair::shade); }
    Handle<SceneObject> a;
    Shade shade = Shade::None;
};

// Has a field for each kind of value the loader is tested on: plain values, an enum, references to
// an object and to a component, a template, an asset, and arrays of structs and of vectors.
class Widget : public Component {
    DANGLE_COMPONENT(Widget)
public:
    // The quoted names are the keys accepted in a "Widget" component. The error cases rely on this
    // list: "cuont" is not in it, so it is reported as an unknown field of Widget.
    static void Reflect(FieldBuilder<Widget>& b) {
        b.Field("count", &Widget::count)
            .Field("speed", &Widget::speed)
            .Field("label", &Widget::label)
            .Field("shade", &Widget::shade)
            .Field("target", &Widget::target)
            .Field("peer", &Widget::peer)
            .Field("prefab", &Widget::prefab)
            .Field("settings", &Widget::settings)
            .Field("pairs", &Widget::pairs)
            .Field("offsets", &Widget::offsets);
    }
    int count = 0;
    float speed = 0;
    std::string label;
    Shade shade = Shade::None;
    Handle<SceneObject> target;
    Handle<Widget> peer;
    Handle<SceneObject> prefab;
    AssetRef<Settings> settings;
    std::vector<Pair> pairs;
    std::vector<glm::vec3> offsets;
};

class ContentTest : public ::testing::Test {
protected:
    // Widget is registered first, because a component type that is not known by name is itself a
    // load error. The library is made last, when the settings and the shared files are in place.
    void SetUp() override {
        TypeRegistry::Register<Widget>();
        // The name of the running test goes into the folder's name, which keeps the files of
        // different tests apart and tells whose folder it is when one is left behind.
        root_ = dangle::testing::MakeTempDir(std::string("dangle_content_") +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_");
        // Clears whatever the folder holds, then makes it again together with "templates", so that
        // a test starts from known contents. Some tests create links in "templates" directly,
        // without Write, and need the folder to exist.
        fs::remove_all(root_);
        fs::create_directories(root_ / "templates");
        // Layers are numbered by their key, so "Rope" is layer 8, the number the placed template
        // is checked for. Names absent from this file, such as "Rop" or "Bal", are what the
        // unknown layer and tag case uses.
        Write("settings.json", R"({"layers": {"0": "Default", "8": "Rope"}, "tags": ["Untagged", "Ball"]})");
        Write("assets/settings.json", R"({"type": "TestSettings", "distance": 5, "count": 10})");
        // The template used by many tests. It has count 1, which a placement overrides, and a
        // child without components, which serves as the target of a two-level reference. It has no
        // "type" key, so it also serves as a file that is not an asset.
        Write("templates/seg.json", R"({"name": "Seg", "layer": "Rope", "components": [{"type": "Widget", "count": 1}],
                                        "children": [{"name": "Collider"}]})");
        lib_ = std::make_unique<ContentLibrary>(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    // Writes a file below the root, making its folders first, and replaces a file of that name.
    // The stream is a temporary, so it is flushed and closed at the end of the statement and the
    // next line can already load the file.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((root_ / rel).parent_path());
        std::ofstream(root_ / rel) << text;
    }
    // Loads a file and returns its errors as text, in the order they were reported. An empty
    // result means that it loaded without errors. When there is at least one error the returned
    // object must be null, so each caller also checks that no half-built tree is handed out.
    std::vector<std::string> ErrorsOf(const std::string& rel) {
        std::vector<ContentError> errors;
        const SceneObject* r = lib_->LoadTemplate(rel, &errors);
        std::vector<std::string> out;
        for (auto& e : errors) out.push_back(e.ToString());
        if (!errors.empty()) {
            EXPECT_EQ(r, nullptr);
        }
        return out;
    }

    fs::path root_;
    std::unique_ptr<ContentLibrary> lib_;
};

TEST_F(ContentTest, LoadsFieldsReferencesPlacementsAndAssets) {
    // References are paths from the root of the file they are written in: "/" is the level itself
    // and "/children/0/children/0" is the first child inside the placed template. One in the "set"
    // block of a placement follows the same rule, so its "/" means the level and not the
    // template's root.
    Write("levels/a.json", R"({
      "name": "Level", "tag": "Ball",
      "components": [{"type": "Widget", "count": 3, "speed": 1.5, "label": "x'; DROP", "shade": "Red",
                      "target": {"ref": "/children/1"}, "peer": {"ref": "/children/0"},
                      "prefab": {"template": "templates/seg.json"}, "settings": "assets/settings.json",
                      "pairs": [{"a": {"ref": "/children/0/children/0"}, "shade": "Blue"}],
                      "offsets": [[1, 2, 3]]}],
      "children": [
        {"template": "templates/seg.json", "name": "Placed", "position": [1, 2, 0],
         "set": {"Widget": {"count": 7, "target": {"ref": "/"}}}},
        {"name": "Plain", "active": false, "rotation": [0, 0, 90], "scale": [2, 2, 2]}
      ]})");
    std::vector<ContentError> errors;
    const SceneObject* level = lib_->LoadTemplate("levels/a.json", &errors);
    // The message after the check is evaluated only when the check fails, so errors[0] is not
    // touched while the list is empty.
    ASSERT_TRUE(errors.empty()) << errors[0].ToString();
    ASSERT_NE(level, nullptr);
    const Widget* w = level->Get<Widget>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->count, 3);
    EXPECT_FLOAT_EQ(w->speed, 1.5f);
    EXPECT_EQ(w->label, "x'; DROP");
    EXPECT_EQ(w->shade, Shade::Red);
    // The reference points at an object that comes later in the file, so it can be resolved only
    // once the children exist.
    EXPECT_EQ(w->target.Get(), level->Child(1));
    const SceneObject* placed = level->Child(0);
    EXPECT_EQ(placed->Name(), "Placed");
    // The placement gives a name and a position but no layer, so the template's "Rope" stays,
    // which the settings number 8.
    EXPECT_EQ(placed->Layer(), 8);
    EXPECT_EQ(w->peer.Get(), placed->Get<Widget>());
    // The template says 1 and the "set" block of the placement says 7; the placement wins.
    EXPECT_EQ(placed->Get<Widget>()->count, 7);
    EXPECT_EQ(placed->Get<Widget>()->target.Get(), level);
    EXPECT_EQ(w->prefab->Name(), "Seg");
    // The field refers to the library's own copy of the template, and loading the same path again
    // gives that same object. Nothing is placed in the level for it.
    EXPECT_EQ(w->prefab.Get(), lib_->LoadTemplate("templates/seg.json"));
    // Stops here if the asset did not load, since the next line reads through it.
    ASSERT_TRUE(w->settings);
    EXPECT_EQ(w->settings->count, 10);
    ASSERT_EQ(w->pairs.size(), 1u);
    EXPECT_EQ(w->pairs[0].a.Get(), placed->Child(0));
    EXPECT_EQ(w->pairs[0].shade, Shade::Blue);
    // at() throws on an empty vector, so a list that was not read fails the test instead of
    // reading past the end.
    EXPECT_EQ(w->offsets.at(0), glm::vec3(1, 2, 3));
    EXPECT_FALSE(level->Child(1)->Active());
    // The file gives angles in degrees. The tolerance covers rounding when the stored rotation is
    // turned back into angles.
    EXPECT_NEAR(level->Child(1)->GetTransform().LocalEulerAngles().z, 90.0f, 1e-3f);

    // Copying the level into a scene remaps references inside it and keeps the prototype link.
    Scene scene;
    SceneObject* copy = scene.Copy(*level);
    const Widget* cw = copy->Get<Widget>();
    // The original points at the level's second child and the copy must point at its own second
    // child. A reference left as it was would tie the copy to the prototype.
    EXPECT_EQ(cw->target.Get(), copy->Child(1));
    // The template and the asset lie outside the copied tree, so they have no counterpart in the
    // copy and both objects share them.
    EXPECT_EQ(cw->prefab.Get(), w->prefab.Get());
    EXPECT_EQ(cw->settings, w->settings);
}

// One broken level file and the errors it must give. The name becomes part of the test's name, so
// it has to be unique in the table and made of letters and digits. The expected list is in the
// order of reporting.
struct BrokenCase {
    const char* name;
    const char* level;
    std::vector<std::string> expected;
};

// Takes the folder and the library from ContentTest, so each row of the table runs in a fresh
// folder with a library that has loaded nothing before.
class ContentErrorTest : public ContentTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(ContentErrorTest, NamesFilePointerAndProblem) {
    const BrokenCase& c = GetParam();
    // Written for each case but named by just one of them. The other cases expect no error about
    // it, which shows that a file nobody refers to is not read.
    Write("assets/bad.json", R"({"type": "TestSettings", "count": 1e300})");
    Write("levels/broken.json", c.level);
    // The whole list is compared, so an extra error, one left out or a different order fails the
    // case as much as a wrong word does.
    EXPECT_EQ(ErrorsOf("levels/broken.json"), c.expected);
}

// The expected lists fix the order of errors: the tag before the layer, the problems of children
// before those of the object's own components, and an asset's own problem before the one at the
// place that names it. The number cases sit just beyond a bound or far beyond it. An int takes up
// to 2147483647, so 2147483648 is refused, and so is 3e9, shown as 3000000000.0. Speed and offsets
// stop at 1000000, position and scale at 1000, so 1000.5 is just outside.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentErrorTest,
    ::testing::Values(
        BrokenCase{"UnknownComponentType", R"({"components": [{"type": "Widgit"}]})",
                   {"levels/broken.json: /components/0/type: unknown component type \"Widgit\""}},
        BrokenCase{"UnknownField", R"({"components": [{"type": "Widget", "cuont": 1}]})",
                   {"levels/broken.json: /components/0/cuont: unknown field \"cuont\" of Widget"}},
        BrokenCase{"WrongValueType", R"({"components": [{"type": "Widget", "count": "three"}]})",
                   {"levels/broken.json: /components/0/count: expected int, got string"}},
        BrokenCase{"UnknownEnumName", R"({"children": [{}, {}, {}, {"components": [{"type": "Widget", "shade": "Purpel"}]}]})",
                   {"levels/broken.json: /children/3/components/0/shade: unknown colour \"Purpel\""}},
        BrokenCase{"DanglingReference", R"({"components": [{"type": "Widget", "target": {"ref": "/children/9"}}]})",
                   {"levels/broken.json: /components/0/target/ref: dangling reference \"/children/9\""}},
        BrokenCase{"ComponentMissingOnTarget", R"({"components": [{"type": "Widget", "peer": {"ref": "/children/0"}}], "children": [{}]})",
                   {"levels/broken.json: /components/0/peer: referenced object has no Widget"}},
        BrokenCase{"PathOutsideRoot", R"({"children": [{"template": "../outside.json"}]})",
                   {"levels/broken.json: /children/0/template: path \"../outside.json\" leaves the content root"}},
        BrokenCase{"AbsolutePath", R"({"components": [{"type": "Widget", "prefab": {"template": "/etc/passwd"}}]})",
                   {"levels/broken.json: /components/0/prefab/template: path \"/etc/passwd\" is absolute; content paths are relative to the content root"}},
        BrokenCase{"IncludesItself", R"({"children": [{"template": "levels/broken.json"}]})",
                   {"levels/broken.json: /children/0/template: template \"levels/broken.json\" includes itself"}},
        BrokenCase{"UnknownLayerAndTag", R"({"layer": "Rop", "tag": "Bal"})",
                   {"levels/broken.json: /tag: unknown tag \"Bal\"", "levels/broken.json: /layer: unknown layer \"Rop\""}},
        BrokenCase{"SeveralProblemsAllReported",
                   R"({"components": [{"type": "Widget", "count": 1.5, "speed": true}], "children": [{"nmae": "x"}]})",
                   {"levels/broken.json: /children/0/nmae: unknown key \"nmae\"",
                    "levels/broken.json: /components/0/count: expected int, got float",
                    "levels/broken.json: /components/0/speed: expected float, got bool"}},
        BrokenCase{"InvalidJson", "{\n  \"name\": \"x\",\n  oops\n}",
                   {"levels/broken.json: /: invalid JSON at line 3, column 3: syntax error while parsing object key - invalid literal; expected string literal"}},
        // Numbers are checked where they are read: in range for their field, before any conversion.
        BrokenCase{"NumberBeyondDouble", R"({"components": [{"type": "Widget", "speed": 1e999}]})",
                   {"levels/broken.json: /: invalid JSON: number overflow parsing '1e999'"}},
        BrokenCase{"IntGivenAHugeFloat", R"({"components": [{"type": "Widget", "count": 3e9}]})",
                   {"levels/broken.json: /components/0/count: must be an integer between -2147483648 and 2147483647, got 3000000000.0"}},
        BrokenCase{"IntGivenAHugeNegativeFloat", R"({"components": [{"type": "Widget", "count": -1e308}]})",
                   {"levels/broken.json: /components/0/count: must be an integer between -2147483648 and 2147483647, got -1e+308"}},
        BrokenCase{"IntGivenAHugeInteger", R"({"components": [{"type": "Widget", "count": 2147483648}]})",
                   {"levels/broken.json: /components/0/count: must be an integer between -2147483648 and 2147483647, got 2147483648"}},
        BrokenCase{"IntGivenAHugeNegativeInteger", R"({"components": [{"type": "Widget", "count": -2147483649}]})",
                   {"levels/broken.json: /components/0/count: must be an integer between -2147483648 and 2147483647, got -2147483649"}},
        BrokenCase{"IntGivenAFloatJustBelowTheRange", R"({"components": [{"type": "Widget", "count": -2147483649.0}]})",
                   {"levels/broken.json: /components/0/count: must be an integer between -2147483648 and 2147483647, got -2147483649.0"}},
        BrokenCase{"IntGivenAHugeUnsigned", R"({"components": [{"type": "Widget", "count": 18446744073709551615}]})",
                   {"levels/broken.json: /components/0/count: must be an integer between -2147483648 and 2147483647, got 18446744073709551615"}},
        BrokenCase{"FloatBeyondFloatRange", R"({"components": [{"type": "Widget", "speed": 1e308}]})",
                   {"levels/broken.json: /components/0/speed: must be a number between -1000000 and 1000000, got 1e+308"}},
        BrokenCase{"VectorElementOutOfRange", R"({"components": [{"type": "Widget", "offsets": [[0, 3e38, 0]]}]})",
                   {"levels/broken.json: /components/0/offsets/0/1: must be a number between -1000000 and 1000000, got 3e+38"}},
        BrokenCase{"PositionFarAway", R"({"children": [{"position": [-5e6, 0, 0]}]})",
                   {"levels/broken.json: /children/0/position/0: must be a number between -1000 and 1000, got -5000000.0"}},
        BrokenCase{"PositionJustOutside", R"({"position": [0, 1000.5, 0]})",
                   {"levels/broken.json: /position/1: must be a number between -1000 and 1000, got 1000.5"}},
        BrokenCase{"ScaleOutOfRange", R"({"scale": [1, 1, 2e5]})",
                   {"levels/broken.json: /scale/2: must be a number between -1000 and 1000, got 200000.0"}},
        BrokenCase{"AssetIntOutOfRange", R"({"components": [{"type": "Widget", "settings": "assets/bad.json"}]})",
                   {"assets/bad.json: /count: must be an integer between -2147483648 and 2147483647, got 1e+300",
                    "levels/broken.json: /components/0/settings: asset \"assets/bad.json\" has problems"}},
        BrokenCase{"WrongAssetType", R"({"components": [{"type": "Widget", "settings": "templates/seg.json"}]})",
                   {"templates/seg.json: /type: asset has no \"type\"",
                    "levels/broken.json: /components/0/settings: asset \"templates/seg.json\" has problems"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Loading a.json opens b.json, which asks for a.json while that is still being loaded. The error
// is placed in b.json, where the circle closes, and not in the file the load began with.
TEST_F(ContentTest, IncludeCycleThroughAnotherFileIsReported) {
    Write("templates/a.json", R"({"children": [{"template": "templates/b.json"}]})");
    Write("templates/b.json", R"({"children": [{"template": "templates/a.json"}]})");
    auto errors = ErrorsOf("templates/a.json");
    // Guards the index below. Just the first error is compared, so the files further up the chain
    // may add their own.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], "templates/b.json: /children/0/template: template \"templates/a.json\" includes itself");
}

TEST_F(ContentTest, LinkPointingOutsideTheRootIsRefused) {
    // The name is the root's path with a suffix, so as text it begins with the root's path. A
    // check that compared plain strings would take this file for one inside the root.
    const fs::path outside = root_.string() + "_outside.json";
    std::ofstream(outside) << R"({"name": "Evil"})";
    // The link itself lies in the root and its path has no "..", so the text of the path shows
    // nothing wrong. Where it leads is known only after following it.
    fs::create_symlink(outside, root_ / "templates/link.json");
    Write("levels/l.json", R"({"children": [{"template": "templates/link.json"}]})");
    EXPECT_EQ(ErrorsOf("levels/l.json"),
              std::vector<std::string>{"levels/l.json: /children/0/template: path \"templates/link.json\" leads "
                                       "outside the content root (through a link)"});
    // This file is beside the root, so TearDown does not remove it. The check above does not end
    // the test when it fails, so the removal still happens.
    fs::remove(outside);
}

// Where a content path leads, links included: inside the root it resolves to the real file,
// through a link that leaves the root (a file's or a folder's) it is refused, and what is not a
// regular file is named as such.
TEST_F(ContentTest, PathsResolveThroughLinksOnlyInsideTheRoot) {
    // A folder of its own, not below root_, so it has to be removed at the end of this test.
    const fs::path outside = dangle::testing::MakeTempDir("dangle_content_outside_");
    std::ofstream(outside / "x.json") << R"({"name": "Evil"})";
    fs::create_symlink(root_ / "templates/seg.json", root_ / "templates/alias.json");
    fs::create_directory_symlink(root_ / "templates", root_ / "more");
    fs::create_directory_symlink(outside, root_ / "ext");
    // The target does not exist. A link that leads nowhere is reported as a file not found, not as
    // one that leaves the root.
    fs::create_symlink(root_ / "none.json", root_ / "templates/gone.json");
    fs::create_symlink(outside / "x.json", root_ / "templates/out.json");
    // A relative target is looked up from the folder that holds the link, so "seg.json" here means
    // templates/seg.json.
    fs::create_symlink("seg.json", root_ / "templates/near.json");  // relative links
    fs::create_directory_symlink("templates", root_ / "inner");
    // The canonical form has its links followed and its dots removed. The temporary folder may
    // itself lie behind a link, and then a path put together from root_ would not equal the
    // resolved one.
    const fs::path seg = fs::canonical(root_ / "templates/seg.json");
    // No resolved path means that the case must be refused, with the text in problem.
    struct Case {
        std::string path;
        std::optional<fs::path> resolved;
        std::string problem;
    };
    // The accepted paths are different ways to the same file: a dot, a link to the file, a link to
    // its folder, ".." after a linked folder, and "inner/near.json", which goes through two
    // relative links. Each must give the same real path, so a file reached in two ways is still
    // one file.
    const std::vector<Case> cases = {
        {"templates/seg.json", seg, ""},
        {"templates/./seg.json", seg, ""},
        {"templates/alias.json", seg, ""},
        {"more/seg.json", seg, ""},
        {"more/../templates/seg.json", seg, ""},
        {"templates/near.json", seg, ""},
        {"inner/seg.json", seg, ""},
        {"inner/near.json", seg, ""},
        {"ext/x.json", std::nullopt, "path \"ext/x.json\" leads outside the content root (through a link)"},
        {"templates/out.json", std::nullopt, "path \"templates/out.json\" leads outside the content root (through a link)"},
        {"templates/gone.json", std::nullopt, "file \"templates/gone.json\" not found"},
        {"templates", std::nullopt, "\"templates\" is not a file"},
        {"more", std::nullopt, "\"more\" is not a file"},
        {"../x.json", std::nullopt, "path \"../x.json\" leaves the content root"},
    };
    for (const Case& c : cases) {
        std::string problem;
        const auto resolved = lib_->ResolvePath(c.path, problem);
        EXPECT_EQ(resolved, c.resolved) << c.path;
        // The problem text is compared for refused paths only; what it holds after a success is
        // not checked.
        if (!c.resolved) {
            EXPECT_EQ(problem, c.problem) << c.path;
        }
    }
    fs::remove_all(outside);
}

// A file is read whole up to the limit, byte for byte; one byte more and it is refused unread.
TEST_F(ContentTest, AFileIsReadWholeUpToTheLimit) {
    // The length is given because the second character is a zero byte, at which a plain C string
    // would end after "a". The ten bytes also hold both line-end characters and 0xFF, which a
    // reader in text mode could change or stop at.
    const std::string tenBytes("a\0b\nc\r\xff{}x", 10);
    struct Case {
        std::string text;
        std::optional<std::string> read;
        std::string problem;
    };
    // The limit is 10. An empty file gives an empty string, which is not the same as no result;
    // ten bytes are still read, and eleven are refused with both numbers in the message.
    const std::vector<Case> cases = {
        {"", std::string(), ""},
        {tenBytes, tenBytes, ""},
        {tenBytes + "!", std::nullopt, "is 11 bytes, more than the limit of 10"},
        {std::string(70000, 'z'), std::nullopt, "is 70000 bytes, more than the limit of 10"},
    };
    for (const Case& c : cases) {
        // Opening the file empties it, so each case replaces the one before. Binary mode keeps
        // line ends as they are on any platform.
        std::ofstream(root_ / "f.bin", std::ios::binary) << c.text;
        std::string problem;
        EXPECT_EQ(ReadWholeFile(root_ / "f.bin", 10, problem), c.read) << c.text.size();
        // On success the text stays empty, so it is compared for the accepted cases too.
        EXPECT_EQ(problem, c.problem) << c.text.size();
    }
    std::string problem;
    // The size equals the limit again, now with far more data, so that a read which returned just
    // a first part would show.
    const std::string big(200000, 'q');
    std::ofstream(root_ / "big.bin", std::ios::binary) << big;
    EXPECT_EQ(ReadWholeFile(root_ / "big.bin", 200000, problem), big);
}

// The other side of the number cases in the table: the bounds themselves are accepted. A whole
// number written as a float, such as 2147483647.0, is good for an int field, while 1.5 is not.
TEST_F(ContentTest, NumbersAtTheBoundsLoad) {
    Write("levels/edge.json", R"({"position": [-1000, 1000, 0], "components": [{"type": "Widget", "count": -2147483648,
                                  "speed": 1e6, "offsets": [[-1e6, 0, 1e6]]}],
                                  "children": [{"components": [{"type": "Widget", "count": 2147483647.0}]},
                                               {"components": [{"type": "Widget", "count": -2147483648.0}]}]})");
    std::vector<ContentError> errors;
    const SceneObject* level = lib_->LoadTemplate("levels/edge.json", &errors);
    ASSERT_TRUE(errors.empty()) << errors[0].ToString();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetTransform().LocalPosition(), glm::vec3(-1000, 1000, 0));
    // Written as a subtraction because 2147483648 does not fit an int, so the literal with a minus
    // sign would have a wider type.
    EXPECT_EQ(level->Get<Widget>()->count, -2147483647 - 1);
    // One million is exact in a float, so plain equality is right here.
    EXPECT_EQ(level->Get<Widget>()->speed, 1e6f);
    EXPECT_EQ(level->Child(0)->Get<Widget>()->count, 2147483647);
    EXPECT_EQ(level->Child(1)->Get<Widget>()->count, -2147483647 - 1);
}

TEST_F(ContentTest, AFileAboveTheSizeLimitIsRefusedUnread) {
    // Valid JSON apart from its size: the 12 characters around the name bring it to 4194304 + 12 =
    // 4194316 bytes. The message below spells the limit out, so changing MAX_FILE_BYTES means
    // changing that text as well.
    Write("levels/big.json", "{\"name\": \"" + std::string(ContentLibrary::MAX_FILE_BYTES, 'x') + "\"}");
    const auto size = fs::file_size(root_ / "levels/big.json");
    EXPECT_EQ(ErrorsOf("levels/big.json"),
              std::vector<std::string>{"levels/big.json: /: the file is " + std::to_string(size) +
                                       " bytes, more than the limit of 4194304"});
}

// /dev/zero can be opened and never ends, so the kind of file has to be checked as well as the
// amount read. A folder gets the same answer.
TEST(ReadWholeFile, RefusesWhatIsNotARegularFile) {
    std::string problem;
    EXPECT_FALSE(ReadWholeFile("/dev/zero", 1000, problem));
    EXPECT_EQ(problem, "is not a regular file");
    EXPECT_FALSE(ReadWholeFile("/", 1000, problem));
    EXPECT_EQ(problem, "is not a regular file");
}

// The folder "levels" does not exist here either. The pointer is "/" because the problem belongs
// to the file as a whole and not to a place in it.
TEST_F(ContentTest, MissingFileIsAnErrorNotACrash) {
    EXPECT_EQ(ErrorsOf("levels/none.json"), std::vector<std::string>{"levels/none.json: /: file \"levels/none.json\" not found"});
}

}  // namespace
}  // namespace dangle
