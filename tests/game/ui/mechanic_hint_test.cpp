// The hint for a new mechanic, through the game's UI template: it shows at the start of a level
// that carries one, with its text and the screen covered; a tap puts it away; it never shows again
// for that mechanic (a retry, another level with the same mechanic), and a level's second hint
// follows its first.
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/input/pointer_input.h"
#include "engine/render/screen.h"
#include "engine/scene/layers.h"
#include "engine/ui/ui_event_system.h"
#include "game/level/level_hint.h"
#include "game/ui/mechanic_hint.h"
#include "tests/game/ui/shipped_ui.h"

namespace dangle::testing_ui {
namespace {

class MechanicHintTest : public ShippedUi {
protected:
    void SetUp() override {
        ShippedUi::SetUp();
        const SceneObject* proto = UiTemplate();
        ASSERT_NE(proto, nullptr);
        MakeSound();
        root = scene.Copy(*proto);
        ui = root->Get<UIManager>();
        hint = root->FindInTree<MechanicHint>(true);
        ASSERT_NE(hint, nullptr);
    }

    // Level templates: 0 plain, 1 and 2 with a chains hint, 3 with a pipes and a five-slots hint.
    void StartWithHints() {
        auto level = [&](const std::string& name) {
            auto t = std::make_unique<SceneObject>(name);
            t->Add<LevelView>();
            templates.push_back(std::move(t));
            return templates.back().get();
        };
        auto carry = [](SceneObject* t, LevelMechanic m, const std::string& text) {
            LevelHint* h = t->Add<LevelHint>();
            h->mechanic = m;
            h->text = text;
        };
        level("Plain");
        carry(level("First Chains"), LevelMechanic::Chains, "Chains cannot be cut");
        carry(level("More Chains"), LevelMechanic::Chains, "Chains again");
        SceneObject* both = level("Pipes And Slots");
        carry(both, LevelMechanic::Pipes, "A pipe lets one out per cut");
        carry(both, LevelMechanic::FiveSlots, "Only five slots");
        SceneObject* o = scene.CreateObject("Level Manager");
        o->SetActive(false);
        manager = o->Add<LevelManager>();
        for (const auto& t : templates) manager->levelViews.emplace_back(t->Get<LevelView>());
        o->SetActive(true);
        Frames(2);
    }
    std::string Caption() const { return hint->IsShowing() ? hint->caption->text : "(none)"; }
    void TapAnywhere() {
        auto& pointer = scene.System<PointerInput>().Scripted();
        pointer.Push({PointerEvent::Kind::Down, {270, 700}});
        Frames(1);
        pointer.Push({PointerEvent::Kind::Up, {270, 700}});
        Frames(2);
    }
    void Replay(int index) {
        manager->ReplayLevel(index);
        Frames(2);
    }

    Screen screen{540, 960};
    ScopedService<Screen> providedScreen{screen};
    MechanicHint* hint = nullptr;
};

TEST_F(MechanicHintTest, ShowsOncePerMechanicAndALevelsHintsOneAfterTheOther) {
    StartWithHints();
    EXPECT_EQ(Caption(), "(none)") << "a level without a hint";

    manager->GoToNextLevel();  // First Chains
    Frames(2);
    EXPECT_EQ(Caption(), "Chains cannot be cut");
    EXPECT_EQ(store.GetInt("Hint:Chains"), 1) << "remembered as soon as it shows";
    scene.System<PointerInput>().Scripted().Push({PointerEvent::Kind::Move, {270, 500}});
    Frames(1);
    EXPECT_TRUE(UiEventSystem::IsPointerOverUi(scene)) << "no swipe reaches the ropes while it shows";
    TapAnywhere();
    EXPECT_EQ(Caption(), "(none)");

    manager->RestartLevel();
    Frames(2);
    EXPECT_EQ(Caption(), "(none)") << "a retry does not show it again";
    manager->GoToNextLevel();  // More Chains
    Frames(2);
    EXPECT_EQ(Caption(), "(none)") << "nor a later level with the same mechanic";

    manager->GoToNextLevel();  // Pipes And Slots: two hints in turn
    Frames(2);
    EXPECT_EQ(Caption(), "A pipe lets one out per cut");
    EXPECT_FALSE(store.HasKey("Hint:FiveSlots")) << "the second waits for the first";
    TapAnywhere();
    EXPECT_EQ(Caption(), "Only five slots");
    EXPECT_EQ(store.GetInt("Hint:FiveSlots"), 1);
    TapAnywhere();
    EXPECT_EQ(Caption(), "(none)");
    Replay(3);
    EXPECT_EQ(Caption(), "(none)") << "a replay from the map shows nothing new";
}

TEST_F(MechanicHintTest, ALevelLeftWhileItsHintShowsTakesTheHintAway) {
    store.SetInt("lvl", 3);
    store.SetInt("dummyLvl", 3);
    StartWithHints();
    EXPECT_EQ(Caption(), "A pipe lets one out per cut");
    manager->GoToPreviousLevel();  // More Chains: its hint was never seen
    Frames(2);
    EXPECT_EQ(Caption(), "Chains again") << "the new level's own hint, not the old one's second";
    EXPECT_FALSE(store.HasKey("Hint:FiveSlots"));
}

}  // namespace
}  // namespace dangle::testing_ui
