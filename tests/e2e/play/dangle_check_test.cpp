// dangle-check end to end: broken files give one line each and exit status 1.
#include <gtest/gtest.h>

#include "tests/e2e/play/run_program.h"

namespace dangle::e2e {
namespace {

// Each test works on its own copy of the content, since gtest builds a new fixture object per test
// and some tests overwrite files. Writes through dir reach the tree that root names, under the
// prefix content/.
class DangleCheckBroken : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(CONTENT, dir.path / "content", std::filesystem::copy_options::recursive);
        root = (dir.path / "content").string();
    }
    TempDir dir{"check"};
    std::string root;
};

TEST_F(DangleCheckBroken, NamesEachMistakeOnItsOwnLine) {
    // Child references count from 0: /children/1 is Anchor and /children/2 is Red. Rope therefore
    // ends on a character without the joint it needs, Loose has no endObject, and there is one
    // slot where two are needed.
    dir.Write("content/levels/broken.json", R"({"name": "Broken", "components": [{"type": "LevelView",
        "characterToEnumMapping": "assets/character_mapping.json"}],
      "children": [
        {"template": "templates/slot.json"},
        {"template": "templates/anchor.json", "name": "Anchor", "position": [0, 8, 0]},
        {"template": "templates/character.json", "name": "Red", "position": [0, 4, 0]},
        {"template": "templates/character.json", "name": "Blue", "position": [2, 4, 0]},
        {"template": "templates/rope.json", "name": "Rope", "set": {"Rope": {"startObject": {"ref": "/children/1"}, "endObject": {"ref": "/children/2"}}}},
        {"template": "templates/rope.json", "name": "Loose", "set": {"Rope": {"startObject": {"ref": "/children/1"}}}}]})");
    const Ran r = Check({"--content", root, "levels/broken.json"});
    EXPECT_EQ(r.status, 1);
    // The whole output is compared, so the order of the lines counts too. These four lines are the
    // 4 problems of the summary, which goes to the error stream.
    EXPECT_EQ(r.out,
              "levels/broken.json: Broken/Rope: built rope's end body Broken/Red has no hinge joint\n"
              "levels/broken.json: Broken/Loose: rope end missing (endObject)\n"
              "levels/broken.json: Broken: characters can wait but the level has no scatter point\n"
              "levels/broken.json: Broken: fewer than two merge slots\n");
    EXPECT_NE(r.err.find("1 level, 4 problems"), std::string::npos) << r.err;
}

TEST_F(DangleCheckBroken, AnIndexOfOneLevelAndFilesThatCannotBeLoadedAreReported) {
    dir.Write("content/levels/index.json", R"({"levels": ["levels/001_first_cut.json"]})");
    const Ran index = Check({"--content", root});
    EXPECT_EQ(index.status, 1);
    EXPECT_EQ(index.out, "levels/index.json: /levels: the index lists fewer than two levels\n");

    dir.Write("content/levels/typo.json", R"({"name": "Typo", "components": [{"type": "LevelVeiw"}]})");
    // A broken and a missing file in one call show that one failure does not stop the check of the
    // other. Searching with find leaves the order of their lines open.
    const Ran files = Check({"--content", root, "levels/typo.json", "levels/missing.json"});
    EXPECT_EQ(files.status, 1);
    EXPECT_NE(files.out.find("levels/missing.json: no such level file\n"), std::string::npos) << files.out;
    EXPECT_NE(files.out.find("levels/typo.json: /components/0/type: "), std::string::npos) << files.out;
}

TEST_F(DangleCheckBroken, AnUnreadableSettingsFileIsNamed) {
    // 1e999 is well formed but exceeds the largest double, about 1.8e308, so the parser refuses
    // it.
    dir.Write("content/settings.json", R"({"layers": {"0": "Default"}, "render": {"msaa": 1e999}})");
    const Ran r = Check({"--content", root, "levels/001_first_cut.json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "settings.json: /: invalid JSON: number overflow parsing '1e999'\n");
}

TEST_F(DangleCheckBroken, ASoundFileGivesNothingAndExitsZero) {
    // One path is relative to the content root, the other absolute but inside it; both forms are
    // accepted.
    const Ran r = Check({"--content", root, "levels/013_everything.json", (dir.path / "content/levels/008_pipe.json").string()});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace dangle::e2e
