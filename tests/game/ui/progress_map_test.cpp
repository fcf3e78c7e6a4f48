// The progress map and the stars, through the game's UI template and the pointer: each level's
// state from a prepared store, the current level centred, replays that leave the counters alone
// and come back to the map, scrolling by drag and fling, and the stars of a win appearing one by one.
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/input/pointer_input.h"
#include "engine/render/screen.h"
#include "engine/scene/layers.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_event_system.h"
#include "game/ui/progress_map.h"
#include "game/ui/star_row.h"
#include "tests/game/ui/shipped_ui.h"

namespace dangle::testing_ui {
namespace {

class ProgressMapTest : public ShippedUi {
protected:

    // The UI template over `levels` empty level templates, with a file name for each.
    void Start(int levels) {
        const SceneObject* proto = UiTemplate();
        ASSERT_NE(proto, nullptr);
        MakeSound();
        for (int i = 0; i < 8; ++i) sound->clips.push_back(AudioClip::Silent("clip " + std::to_string(i), 0.1f));
        root = scene.Copy(*proto);
        ui = root->Get<UIManager>();
        ASSERT_NE(ui, nullptr);
        StartLevels(levels);
        for (int i = 0; i < levels; ++i) manager->levelFiles.push_back("levels/" + std::to_string(i) + "_l.json");
        Frames(1);
        map = ui->progressMap.Get();
        ASSERT_NE(map, nullptr);
    }
    glm::vec2 CentreOf(const std::string& path) const {
        SceneObject* o = root->FindChild(path);
        EXPECT_NE(o, nullptr) << path;
        return o ? o->Get<RectTransform>()->ScreenRect().Center() : glm::vec2(0);
    }
    PointerInput& Pointer() { return scene.System<PointerInput>(); }
    void Tap(glm::vec2 px) {
        Pointer().Scripted().Push({PointerEvent::Kind::Down, px});
        Frames(1);
        Pointer().Scripted().Push({PointerEvent::Kind::Up, px});
        Frames(1);
    }
    void TapButton(const std::string& path) {
        const glm::vec2 px = CentreOf(path);
        ASSERT_EQ(scene.System<UiEventSystem>().ButtonAt(px), root->FindChild(path)->Get<Button>()) << path;
        Tap(px);
    }
    std::string Node(int number) const { return "Map Panel/Viewport/Content/Node " + std::to_string(number); }
    std::string States() const {
        std::string s;
        for (const auto& n : map->Nodes())
            s += n.state == MapNodeState::Done ? "D" : n.state == MapNodeState::Current ? "C" : "L";
        return s;
    }
    // A drag from `from` by `dy` pixels over `frames` frames, then a release.
    void Drag(glm::vec2 from, float dy, int frames) {
        Pointer().Scripted().Push({PointerEvent::Kind::Down, from});
        Frames(1);
        for (int i = 1; i <= frames; ++i) {
            Pointer().Scripted().Push({PointerEvent::Kind::Move, from + glm::vec2(0, dy * static_cast<float>(i) / static_cast<float>(frames))});
            Frames(1);
        }
        Pointer().Scripted().Push({PointerEvent::Kind::Up, from + glm::vec2(0, dy)});
        Frames(1);
    }

    Screen screen{540, 960};
    ScopedService<Screen> providedScreen{screen};
    ProgressMap* map = nullptr;
};

TEST_F(ProgressMapTest, ShowsEachLevelsStateAndStarsFromAPreparedStore) {
    store.SetInt("lvl", 3);
    store.SetInt("dummyLvl", 3);
    store.SetInt("Stars:0_l", 3);
    store.SetInt("Stars:1_l", 2);
    store.SetInt("Stars:2_l", 1);
    store.SetInt("Stars:5_l", 2);  // won once, then the level-skip control went back
    Start(8);
    EXPECT_FALSE(map->IsOpen());
    TapButton("Gameplay Panel/Map Button");
    ASSERT_TRUE(map->IsOpen());
    EXPECT_EQ(States(), "DDDCLDLL");
    const int stars[] = {3, 2, 1, 0, 0, 2, 0, 0};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        SceneObject* node = root->FindChild(Node(i + 1));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(map->Nodes()[static_cast<size_t>(i)].stars, stars[i]);
        EXPECT_EQ(node->FindChild("Number")->Get<Text>()->text, std::to_string(i + 1));
        const bool done = map->Nodes()[static_cast<size_t>(i)].state == MapNodeState::Done;
        const bool locked = map->Nodes()[static_cast<size_t>(i)].state == MapNodeState::Locked;
        EXPECT_EQ(node->FindChild("Stars")->Active(), done);
        EXPECT_EQ(node->FindChild("Lock")->Active(), locked);
        if (done) {
            const StarRow* row = node->FindChild("Stars")->Get<StarRow>();
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(row->stars[static_cast<size_t>(k)]->color, k < stars[i] ? row->onColor : row->offColor) << k;
        }
        EXPECT_EQ(node->Get<UiImage>()->color,
                  done ? map->doneColor : locked ? map->lockedColor : map->currentColor);
    }
    // The current node sits in the middle of the view.
    const UiRect view = root->FindChild("Map Panel/Viewport")->Get<RectTransform>()->ScreenRect();
    EXPECT_NEAR(CentreOf(Node(4)).y, view.Center().y, 2.0f);
    EXPECT_GT(root->FindChild(Node(4))->GetTransform().LocalScale().x, 1.0f) << "the current node stands out";
}

// The path between two nodes shows its dots whole: none lies under a node (the current one is
// drawn larger), its stars or its lock, none on another, and every gap has some (up to three).
TEST_F(ProgressMapTest, ThePathsDotsLieInTheGapsBetweenTheNodes) {
    store.SetInt("lvl", 2);
    store.SetInt("dummyLvl", 2);
    store.SetInt("Stars:0_l", 3);
    store.SetInt("Stars:1_l", 1);
    Start(6);
    TapButton("Gameplay Panel/Map Button");
    ASSERT_TRUE(map->IsOpen());
    EXPECT_LE(map->Dots().size(), 5u * ProgressMap::DOTS_BETWEEN);
    auto circle = [](const SceneObject* o) {  // (the screen rectangle is scaled with its object)
        const UiRect r = o->Get<RectTransform>()->ScreenRect();
        return std::pair<glm::vec2, float>(r.Center(), 0.5f * r.size.x);
    };
    // Between each two nodes, from the first up.
    std::vector<int> perGap(5, 0);
    for (size_t d = 0; d < map->Dots().size(); ++d) {
        SCOPED_TRACE(d);
        const auto [dot, dotRadius] = circle(map->Dots()[d].Get());
        for (int n = 1; n <= 6; ++n) {
            const auto [node, nodeRadius] = circle(root->FindChild(Node(n)));
            EXPECT_GT(glm::length(dot - node), nodeRadius + dotRadius) << "dot " << d << " under node " << n;
            for (const char* badge : {"Stars", "Lock"}) {
                const SceneObject* b = root->FindChild(Node(n) + "/" + badge);
                if (!b || !b->ActiveInTree()) continue;
                const UiRect r = b->Get<RectTransform>()->ScreenRect();
                const glm::vec2 gap = glm::abs(dot - r.Center()) - 0.5f * r.size;
                EXPECT_TRUE(gap.x > dotRadius || gap.y > dotRadius) << "dot " << d << " on node " << n << "'s " << badge;
            }
        }
        for (size_t e = 0; e < d; ++e)
            EXPECT_GT(glm::length(dot - circle(map->Dots()[e].Get()).first), 2.0f * dotRadius) << "apart from dot " << e;
        for (int g = 0; g < 5; ++g)
            if (dot.y < CentreOf(Node(g + 1)).y && dot.y > CentreOf(Node(g + 2)).y) ++perGap[static_cast<size_t>(g)];
    }
    for (int g = 0; g < 5; ++g) EXPECT_GE(perGap[static_cast<size_t>(g)], 1) << "between nodes " << g + 1 << " and " << g + 2;
}

TEST_F(ProgressMapTest, AReplayLeavesTheCountersAndItsWinReturnsToTheMap) {
    store.SetInt("lvl", 3);
    store.SetInt("dummyLvl", 3);
    Start(6);
    EXPECT_EQ(Shown(), "Level 3");
    TapButton("Gameplay Panel/Map Button");
    TapButton(Node(2));
    EXPECT_FALSE(map->IsOpen());
    EXPECT_EQ(Shown(), "Level 1");
    EXPECT_TRUE(manager->IsReplaying());
    EXPECT_EQ(Panels(), "[G]");
    EXPECT_EQ(Labels()[0], "Level 2") << "the replayed level's own number";

    ui->OpenNextLevelPanel();  // the replay is won
    EXPECT_EQ(store.GetInt("lvl"), 3);
    EXPECT_EQ(store.GetInt("dummyLvl"), 3);
    EXPECT_EQ(Panels(), "[N]");
    EXPECT_EQ(ui->nextButtonCaption->text, "Map");
    TapButton("Next Level Panel/Next Button");
    ASSERT_TRUE(map->IsOpen()) << "back to the map";
    EXPECT_EQ(Shown(), "Level 1") << "nothing loaded";
    EXPECT_EQ(States(), "DDDCLL");

    // A tap on a locked level does nothing but say no.
    const size_t before = journal.entries.size();
    TapButton(Node(6));
    EXPECT_TRUE(map->IsOpen());
    EXPECT_EQ(Shown(), "Level 1");
    bool refused = false;
    for (size_t i = before; i < journal.entries.size(); ++i)
        refused = refused || journal.entries[i].rfind("sound clip " + std::to_string(SoundManager::REFUSE_CLIP), 0) == 0;
    EXPECT_TRUE(refused);

    TapButton("Map Panel/Play Button");
    EXPECT_FALSE(map->IsOpen());
    EXPECT_EQ(Shown(), "Level 3");
    EXPECT_FALSE(manager->IsReplaying());
    ui->OpenNextLevelPanel();  // the current level is won: the progression as always
    EXPECT_EQ(store.GetInt("lvl"), 4);
    EXPECT_EQ(store.GetInt("dummyLvl"), 4);
    EXPECT_EQ(ui->nextButtonCaption->text, "Next");
    TapButton("Next Level Panel/Next Button");
    EXPECT_EQ(Shown(), "Level 4");
}

TEST_F(ProgressMapTest, PlayGoesOnWithTheCurrentLevelOrLoadsIt) {
    store.SetInt("lvl", 2);
    store.SetInt("dummyLvl", 2);
    Start(6);
    const uint64_t playing = manager->CurrentLevel()->Object().Id();
    TapButton("Gameplay Panel/Map Button");
    TapButton(Node(3));  // the current one, which is being played
    EXPECT_FALSE(map->IsOpen());
    EXPECT_EQ(manager->CurrentLevel()->Object().Id(), playing) << "the level in play goes on";
    TapButton("Gameplay Panel/Map Button");
    TapButton(Node(1));
    EXPECT_EQ(Shown(), "Level 0");
    TapButton("Gameplay Panel/Map Button");
    TapButton("Map Panel/Play Button");
    EXPECT_EQ(Shown(), "Level 2") << "from a replay, play loads the current level";
    EXPECT_NE(manager->CurrentLevel()->Object().Id(), playing) << "a new copy";
    TapButton("Gameplay Panel/Map Button");
    TapButton("Map Panel/Close Button");
    EXPECT_FALSE(map->IsOpen());
    EXPECT_EQ(Shown(), "Level 2");
}

TEST_F(ProgressMapTest, TheDailyButtonPlaysTheLevelOfTheDayAndItsWinReturnsToTheMap) {
    store.SetInt("lvl", 2);
    store.SetInt("dummyLvl", 2);
    Start(5);
    TapButton("Gameplay Panel/Map Button");
    EXPECT_FALSE(root->FindChild("Map Panel/Daily Button")->Active()) << "no daily level, no button";
    TapButton("Map Panel/Close Button");

    // The level of the day comes while the game plays: the map asks for it as it opens.
    auto daily = std::make_unique<SceneObject>("Daily Template");
    daily->Add<LevelView>();
    int asked = 0;
    manager->findDaily = [&] {
        ++asked;
        manager->dailyLevel = Handle<LevelView>(daily->Get<LevelView>());
        manager->dailyFile = "daily_2026-12-24";
        manager->dailyNumber = 20261224;
    };
    store.SetInt("Stars:daily_2026-12-24", 1);
    TapButton("Gameplay Panel/Map Button");
    EXPECT_EQ(asked, 1) << "asked as the map opens";
    ASSERT_TRUE(root->FindChild("Map Panel/Daily Button")->Active());
    EXPECT_EQ(map->dailyStars->Earned(), 1) << "its stars so far";
    TapButton("Map Panel/Daily Button");
    EXPECT_FALSE(map->IsOpen());
    EXPECT_EQ(Shown(), "Daily Template");
    EXPECT_EQ(Labels()[0], std::string(UIManager::DAILY_LABEL));
    ui->OpenNextLevelPanel();  // won
    EXPECT_EQ(store.GetInt("lvl"), 2);
    EXPECT_EQ(store.GetInt("dummyLvl"), 2);
    TapButton("Next Level Panel/Next Button");
    EXPECT_TRUE(map->IsOpen()) << "back to the map";
    EXPECT_EQ(asked, 1) << "not asked again once there";
    TapButton("Map Panel/Play Button");
    EXPECT_EQ(Shown(), "Level 2");
    EXPECT_EQ(Labels()[0], "Level 3");
}

TEST_F(ProgressMapTest, ADragScrollsAFlingRunsOnAndStopsAtTheEnd) {
    Start(13);
    TapButton("Gameplay Panel/Map Button");
    EXPECT_EQ(map->Scroll(), 0.0f) << "the first level is current: the map opens at its bottom";
    ASSERT_GT(map->MaxScroll(), 1500.0f) << "thirteen levels do not fit in one view";
    const glm::vec2 middle = root->FindChild("Map Panel/Viewport")->Get<RectTransform>()->ScreenRect().Center();

    // The map follows the finger: a slow drag down by 100 pixels (200 canvas units at this size)
    // pulls it down, bringing the later levels above into view.
    Drag(middle, 100.0f, 50);
    EXPECT_NEAR(map->Scroll(), 200.0f, 8.0f);
    Frames(30);
    EXPECT_LT(map->Scroll(), 300.0f) << "a slow drag runs on only a little";
    EXPECT_FALSE(map->IsOpen() && manager->IsReplaying()) << "the drag started on no node's tap";

    // A quick flick: the map runs on after the release, slows down and stops.
    const float before = map->Scroll();
    Drag(middle, 60.0f, 4);
    const float released = map->Scroll();
    EXPECT_NEAR(released - before, 120.0f, 8.0f);
    EXPECT_GT(map->Velocity(), 500.0f);
    Frames(20);
    EXPECT_GT(map->Scroll(), released + 120.0f) << "flung on";
    Frames(240);
    EXPECT_EQ(map->Velocity(), 0.0f) << "stopped";
    const float rest = map->Scroll();
    Frames(10);
    EXPECT_EQ(map->Scroll(), rest);

    // Flung hard at the top, it stops at the last level.
    for (int i = 0; i < 4; ++i) Drag(middle, 150.0f, 3);
    Frames(300);
    EXPECT_EQ(map->Scroll(), map->MaxScroll());
    // And pushed up past the start, it stops at the first.
    for (int i = 0; i < 6; ++i) Drag(middle, -300.0f, 3);
    Frames(300);
    EXPECT_EQ(map->Scroll(), 0.0f);
    EXPECT_FALSE(manager->IsReplaying()) << "no drag was taken for a tap";
    EXPECT_TRUE(map->IsOpen());
}

TEST_F(ProgressMapTest, ADragThatStartsOnANodeDoesNotPlayIt) {
    store.SetInt("lvl", 3);
    store.SetInt("dummyLvl", 3);
    Start(6);
    TapButton("Gameplay Panel/Map Button");
    Drag(CentreOf(Node(2)), 30.0f, 10);  // starts and ends on the node
    EXPECT_TRUE(map->IsOpen());
    EXPECT_FALSE(manager->IsReplaying());
    EXPECT_EQ(Shown(), "Level 3");
}

TEST_F(ProgressMapTest, TheWinPanelsStarsAppearOneByOneWithARisingSound) {
    Start(3);
    manager->planCuts = {2, 2, 2};
    LevelView* level = manager->CurrentLevel();
    level->totalMoves = 8;
    level->remainingMoves = 4;  // 4 used against a plan of 2: 2 stars
    journal.entries.clear();
    ui->OpenNextLevelPanel();
    StarRow* row = ui->winStars.Get();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Earned(), 2);
    Frames(1);
    auto scale = [&](int i) { return row->stars[static_cast<size_t>(i)]->GetTransform().LocalScale().x; };
    EXPECT_EQ(scale(0), 0.0f) << "not yet";
    EXPECT_EQ(row->stars[2]->color, row->offColor) << "the star not earned shows dim at once";
    std::vector<float> first;
    for (int f = 0; f < 90; ++f) {
        Frames(1);
        first.push_back(scale(0));
    }
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 1.05f) << "it pops a little over its size";
    EXPECT_FLOAT_EQ(scale(0), 1.0f);
    EXPECT_FLOAT_EQ(scale(1), 1.0f);
    EXPECT_EQ(row->stars[0]->color, row->onColor);
    EXPECT_EQ(row->stars[1]->color, row->onColor);
    EXPECT_TRUE(row->Settled());
    std::vector<std::string> sounds;
    for (const std::string& e : journal.entries)
        if (e.rfind("sound clip", 0) == 0) sounds.push_back(e.substr(0, 12));
    EXPECT_EQ(sounds, (std::vector<std::string>{"sound clip 1", "sound clip 2"})) << "one rising note per earned star";
}

}  // namespace
}  // namespace dangle::testing_ui
