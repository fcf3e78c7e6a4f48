// The game's own merge-area content: every template and asset loads without problems, the models
// carry the animator states the merge area plays, and three characters built from the templates
// land, walk in and merge.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/content_library.h"
#include "engine/physics2d/body2d.h"
#include "engine/physics2d/collider2d.h"
#include "game/merge/character_color_view.h"
#include "game/merge/merge_types.h"
#include "merge_area_fixture.h"
#include "tests/support/temp_dir.h"

namespace dangle::testing_merge {
namespace {

// Loads the content under DANGLE_CONTENT_DIR through a new ContentLibrary for each test and
// examines it, first as the loaded objects themselves and then as copies living in a scene. SetUp
// registers the merge types before anything is loaded, because templates name their components by
// type. Load and Mapping turn each content error into a test failure, so a test can fail on a
// reported problem even when it received a usable object. Loaded templates are const and are only
// read in place; a test that turns a model or runs frames copies it into a scene of its own first.
class MergeContent : public ::testing::Test {
protected:
    void SetUp() override {
        // The console switch is static and would outlast the test, so TearDown turns it back on.
        Log::SetConsoleEnabled(false);
        RegisterMergeTypes();
        library = std::make_unique<ContentLibrary>(DANGLE_CONTENT_DIR);
        library->ApplyLayers();
    }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    // Content errors are added as non-fatal failures and the pointer is still returned, so a
    // caller that dereferences the result needs its own null assertion first.
    const SceneObject* Load(const std::string& path) {
        std::vector<ContentError> errors;
        const SceneObject* t = library->LoadTemplate(path, &errors);
        for (const auto& e : errors) ADD_FAILURE() << e.ToString();
        return t;
    }
    AssetRef<CharacterToEnumMapping> Mapping() {
        std::vector<ContentError> errors;
        auto m = library->LoadAsset<CharacterToEnumMapping>("assets/character_mapping.json", &errors);
        for (const auto& e : errors) ADD_FAILURE() << e.ToString();
        return m;
    }

    std::unique_ptr<ContentLibrary> library;
};

TEST_F(MergeContent, EveryTemplateAndAssetLoads) {
    for (const char* path : {"templates/character.json", "templates/slot.json", "templates/random_points.json",
                             "templates/characters/orange.json", "templates/characters/blue.json",
                             "templates/characters/green.json", "templates/characters/pink.json",
                             "templates/characters/purple.json", "templates/characters/red.json",
                             "templates/characters/yellow.json", "templates/characters/hidden.json"}) {
        // The trace adds the path to failures raised inside Load as well, and the expectation
        // below is non-fatal, so one bad template does not hide the state of those after it.
        SCOPED_TRACE(path);
        EXPECT_NE(Load(path), nullptr);
    }
    EXPECT_NE(Mapping(), nullptr);
}

TEST_F(MergeContent, EveryColourHasItsModelWithTheCharacterStates) {
    auto mapping = Mapping();
    ASSERT_NE(mapping, nullptr);
    const auto& names = EnumInfo<CharacterColorType>::entries;
    for (const auto& [colour, name] : names) {
        // None is an entry of the enum but stands for no colour, so no model is asked for.
        if (colour == CharacterColorType::None) continue;
        SCOPED_TRACE(name);
        const SceneObject* model = mapping->GetTemplate(colour, false);
        ASSERT_NE(model, nullptr);
        // Comparing the root's name with the enum's name catches a mapping row that points at
        // another colour's template, which a null check alone would let through.
        EXPECT_EQ(model->Name(), name);
    }
    // The hidden flag outranks the colour: asking for Red with the flag set gives the hidden
    // model, not the red one.
    const SceneObject* hidden = mapping->GetTemplate(CharacterColorType::Red, true);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->Name(), "Hidden");
    for (const SceneObject* model : {hidden, mapping->GetTemplate(CharacterColorType::Blue, false)}) {
        const Animator* a = model->FindInTree<Animator>(true);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->controller, nullptr);
        // States are found by name, so renaming one in the content breaks the code that plays it;
        // the message tells which name is gone.
        for (const char* state : {"Run", "Death", "Idle 1", "Jump_shrink", "Spin"})
            EXPECT_NE(a->controller->FindState(state), nullptr) << state;
        EXPECT_NE(a->controller->FindParameter("Fall"), nullptr);
        EXPECT_FLOAT_EQ(a->controller->FindState("Spin")->length, 0.4f) << "half-way 0.2 s after it starts";
    }
}

// The camera looks along +z from in front of the level, so a face is toward the player when it lies
// at a lower z than the body's centre. A colour model shows its front both as a dressed character (its
// template's own rotation) and as a revealed one (turned to (0, 180, 0) on the reveal).
TEST_F(MergeContent, EveryColourModelFacesThePlayerDressedAndRevealed) {
    auto mapping = Mapping();
    ASSERT_NE(mapping, nullptr);
    Scene scene;
    for (const auto& [colour, name] : EnumInfo<CharacterColorType>::entries) {
        if (colour == CharacterColorType::None) continue;
        SCOPED_TRACE(name);
        const SceneObject* tpl = mapping->GetTemplate(colour, false);
        ASSERT_NE(tpl, nullptr);
        // The template is const and the model gets turned below, so the test works on a copy.
        SceneObject* model = scene.Copy(*tpl, nullptr);
        const SceneObject* symbol = model->FindChild("Rig/Symbol");
        const SceneObject* body = model->FindChild("Rig/Body");
        ASSERT_TRUE(symbol && body);
        // Both world positions are read again on each call, so the second check sees the turned
        // model. A symbol at z -0.3 with the body at z 0 gives -0.3, which counts as facing the
        // player.
        const auto facing = [&] { return symbol->GetTransform().Position().z - body->GetTransform().Position().z; };
        EXPECT_LT(facing(), 0.0f) << "dressed";
        // This replaces the root's rotation instead of adding to it. A symbol 0.3 along the root's
        // local +z ends up at -0.3 here, and the template's own rotation must bring it to the same
        // side for the first check to pass.
        model->GetTransform().SetLocalEulerAngles(glm::vec3(0.0f, 180.0f, 0.0f));
        EXPECT_LT(facing(), 0.0f) << "revealed";
    }
}

TEST_F(MergeContent, SlotAndScatterPointsAreAuthored) {
    const SceneObject* slot = Load("templates/slot.json");
    ASSERT_NE(slot, nullptr);
    const Blocks* b = slot->Get<Blocks>();
    ASSERT_NE(b, nullptr);
    // The slot moves the object this handle names, so it has to be the template's own first child.
    EXPECT_EQ(b->block.Get(), slot->Child(0));
    // With equal positions a pressed slot would look the same as a free one.
    EXPECT_NE(b->blockPressed, b->blockNotPressed);

    const SceneObject* points = Load("templates/random_points.json");
    ASSERT_NE(points, nullptr);
    const RandomPointsView* view = points->Get<RandomPointsView>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->randomPointsArray.size(), 4u);
    // The entries are handles that can be empty, so the right count alone does not show that the
    // points are wired up.
    for (const auto& p : view->randomPointsArray) EXPECT_TRUE(p);
}

TEST_F(MergeContent, AMisspeltColourIsNamedWithItsPlace) {
    const auto dir = dangle::testing::MakeTempDir("dangle_merge_content_");
    std::filesystem::create_directories(dir / "templates");
    std::ofstream(dir / "templates" / "bad.json")
        << R"({"name": "Bad", "components": [{"type": "CharacterColorView", "characterColorType": "Purpel"}]})";
    // The types registered in SetUp serve this library too, so the component type is known and
    // loading gets as far as the colour. The expected message then gives the file relative to the
    // library's root, the path of the value inside the JSON, and the text that was not understood.
    ContentLibrary other(dir);
    std::vector<ContentError> errors;
    EXPECT_EQ(other.LoadTemplate("templates/bad.json", &errors), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ToString(), "templates/bad.json: /components/0/characterColorType: unknown colour \"Purpel\"");
    std::filesystem::remove_all(dir);
}

// Three red characters made from the game's templates fall into a merge area built from the slot
// template, and merge.
TEST_F(MergeContent, ThreeCharactersFromTheTemplatesMerge) {
    auto mapping = Mapping();
    const SceneObject* characterTpl = Load("templates/character.json");
    const SceneObject* slotTpl = Load("templates/slot.json");
    const SceneObject* pointsTpl = Load("templates/random_points.json");
    ASSERT_TRUE(mapping && characterTpl && slotTpl && pointsTpl);

    Scene scene;
    HeadlessDriver driver(scene, FRAME);
    SceneObject* levelObject = scene.CreateObject("Level");
    auto* level = levelObject->Add<TestLevel>();
    // The library hands out the mapping as const while the level's field is not; the level passes
    // it on only through a const getter.
    level->mapping = std::const_pointer_cast<CharacterToEnumMapping>(mapping);
    level->logic = std::make_unique<GameLogic>(level);
    for (int i = 0; i < 7; ++i) {
        // The slots stand one unit apart, at x from -3 to 3.
        SceneObject* s = scene.Copy(*slotTpl, levelObject, glm::vec3(-3.0f + i, -4.0f, -8.87f));
        level->logic->blocks.push_back(s->Get<Blocks>());
    }
    level->points = scene.Copy(*pointsTpl, levelObject)->Get<RandomPointsView>();

    std::vector<CharacterViewForBlocks*> landed;
    for (int i = 0; i < 3; ++i) {
        SceneObject* body = scene.Copy(*characterTpl, levelObject, glm::vec3(-2.0f + 2.0f * i, -2.0f, 0.0f));
        auto* view = body->Get<CharacterColorView>();
        // Init dresses the character with its model and finds the animator, so it comes before the
        // landing, which converts the dressed character.
        view->Init();
        ASSERT_TRUE(view->animator) << "dressed";
        EXPECT_EQ(view->myBody.Get(), body->Get<Body2D>());
        EXPECT_TRUE(body->CompareTag("Ball"));
        // The name is set before landing because the landed object is the holder below this one;
        // HangingName has to report the name the character had while hanging.
        body->SetName("Red " + std::to_string(i));
        CharacterViewForBlocks* c = level->logic->Land(*view);
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(c->Object().Get<Collider2D>()->Enabled());
        EXPECT_NE(c->Object().Name(), "Red " + std::to_string(i)) << "the landed character is the model holder";
        EXPECT_EQ(level->logic->HangingName(*c), "Red " + std::to_string(i));
        landed.push_back(c);
    }
    // The run ends at the third merge or after 5 s of game time, which is 100 frames of 0.05 s, so
    // a merge that never happens fails the test instead of hanging it.
    const bool merged = driver.RunUntil([&] { return level->merged.size() == 3; }, 5.0f);
    EXPECT_TRUE(merged);
    // The third merge callback is not taken as the end of the work; another second of frames
    // passes before the row and the queue must be empty.
    driver.RunFor(1.0f);
    EXPECT_TRUE(level->logic->charactersOnBlock.empty());
    EXPECT_TRUE(level->logic->CharactersInQueue().empty());
    EXPECT_EQ(level->logic->Journal().back().counter, 3);
}

}  // namespace
}  // namespace dangle::testing_merge
