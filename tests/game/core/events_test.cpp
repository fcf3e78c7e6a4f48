/*
 * Checks how a scene's single component of a type is found and how subscribers are called.
 * Instance() searches the current scene and keeps what it found, SetInstance() replaces that by
 * hand, and In() answers for a given scene. Since the lookup depends on the current scene, those
 * tests set one first and clear it at the end. Cube finds its Events through the scene and raises
 * a Notification on it, the subscriber list that the last tests use directly.
 */
#include "game/core/events.h"

#include <gtest/gtest.h>

#include "engine/services/log.h"

namespace dangle {
namespace {

// Each test uses its own singleton type so that cached state never leaks between tests.
template <int N>
class Hub : public Singleton<Hub<N>> {
public:
    // All Hub<N> carry the same name here; it is the C++ type, through TypeOf<Hub<N>>, that keeps
    // them apart.
    static constexpr const char* TYPE_NAME = "Hub";
    const TypeInfo& Type() const override { return TypeOf<Hub<N>>(); }
};

TEST(SingletonTest, TwoInstancesWriteTheErrorOnceAndKeepTheFirst) {
    Scene scene;
    Scene::SetCurrent(&scene);
    LogCapture log;
    auto* first = scene.CreateObject("A")->Add<Hub<1>>();
    scene.CreateObject("B")->Add<Hub<1>>();
    EXPECT_EQ(Hub<1>::Instance(), first);
    EXPECT_EQ(Hub<1>::Instance(), first);
    // Compares the whole list, so it also proves that the second Instance() call above wrote
    // nothing more.
    EXPECT_EQ(log.ErrorTexts(), std::vector<std::string>{"[Singleton] Something went really wrong  - there should never be "
                                                         "more than 1 singleton! Reopening the scene might fix it."})
        << "two blanks after \"wrong\"";
    // The scene is a local variable, so the current-scene pointer is cleared before the scene is
    // destroyed, and the next test starts without one.
    Scene::SetCurrent(nullptr);
}

TEST(SingletonTest, NoneThenAddedThenDestroyedThenReplaced) {
    Scene scene;
    Scene::SetCurrent(&scene);
    LogCapture log;
    // Finding nothing is not remembered as an answer: the hub added next is found by the very next
    // call.
    EXPECT_EQ(Hub<2>::Instance(), nullptr);
    auto* a = scene.CreateObject("A")->Add<Hub<2>>();
    EXPECT_EQ(Hub<2>::Instance(), a);
    EXPECT_FALSE(Hub<2>::IsDestroy());
    // Destroying the object takes its component along. Instance() must then give null and not the
    // old pointer.
    scene.DestroyNow(&a->Object());
    EXPECT_TRUE(Hub<2>::IsDestroy());
    EXPECT_EQ(Hub<2>::Instance(), nullptr);
    auto* b = scene.CreateObject("B")->Add<Hub<2>>();
    EXPECT_EQ(Hub<2>::Instance(), b);
    EXPECT_TRUE(Hub<2>::IsDestroy());  // never set back
    EXPECT_TRUE(log.Lines().empty());
    Scene::SetCurrent(nullptr);
}

TEST(SingletonTest, InactiveInstanceIsNotFoundAndSetInstanceOverrides) {
    Scene scene;
    Scene::SetCurrent(&scene);
    SceneObject* o = scene.CreateObject("A");
    auto* h = o->Add<Hub<3>>();
    o->SetActive(false);
    EXPECT_EQ(Hub<3>::Instance(), nullptr);
    // Sets the instance directly, without the search that just skipped the inactive object, so an
    // inactive hub can still be handed out.
    Hub<3>::SetInstance(h);
    EXPECT_EQ(Hub<3>::Instance(), h);
    Scene::SetCurrent(nullptr);
}

// Instances elsewhere (another scene, a detached template, under an inactive parent, destroyed)
// neither count as a second one nor are found; with two in the scene, the first in hierarchy
// order wins even when it was made last.
TEST(SingletonTest, OnlyInstancesOnActiveObjectsOfTheCurrentSceneCount) {
    Scene other;
    Scene scene;
    Scene::SetCurrent(&scene);
    LogCapture log;
    auto* elsewhere = other.CreateObject("Elsewhere")->Add<Hub<4>>();
    SceneObject template_("Template");
    template_.Add<Hub<4>>();
    // The hub sits on an active child; it is the parent being switched off that rules it out.
    SceneObject* off = scene.CreateObject("Off");
    scene.CreateObject("Child", off)->Add<Hub<4>>();
    off->SetActive(false);
    SceneObject* gone = scene.CreateObject("Gone");
    gone->Add<Hub<4>>();
    scene.DestroyNow(gone);
    SceneObject* first = scene.CreateObject("First");
    auto* live = scene.CreateObject("Live")->Add<Hub<4>>();
    EXPECT_EQ(Hub<4>::Instance(), live);
    EXPECT_EQ(Hub<4>::In(&other), elsewhere);
    EXPECT_TRUE(log.ErrorTexts().empty());

    // Forgets `live`, so that the next Instance() searches again and meets both hubs. Otherwise it
    // could go on answering with the one already found.
    Hub<4>::SetInstance(nullptr);
    // A child of First, which was created before Live. The search goes through First and what is
    // below it before it gets to Live.
    auto* earlier = scene.CreateObject("Made last", first)->Add<Hub<4>>();
    EXPECT_EQ(Hub<4>::Instance(), earlier) << "First comes before Live";
    EXPECT_EQ(log.ErrorTexts().size(), 1u);
    Scene::SetCurrent(nullptr);
}

// In(scene): the instance of that scene, whichever scene is current; never another scene's.
TEST(SingletonTest, InAnswersEachSceneWithItsOwnInstance) {
    Scene shown, other, empty;
    Scene::SetCurrent(&shown);
    auto* mine = shown.CreateObject("Mine")->Add<Hub<5>>();
    auto* theirs = other.CreateObject("Theirs")->Add<Hub<5>>();
    EXPECT_EQ(Hub<5>::In(&shown), mine);
    EXPECT_EQ(Hub<5>::In(&other), theirs) << "not the current scene's";
    EXPECT_EQ(Hub<5>::In(&empty), nullptr) << "a scene without one gets none";
    EXPECT_EQ(Hub<5>::In(nullptr), nullptr);
    // Destroys the hub after In() has already returned it, so an answer kept for that scene would
    // show up here as a stale pointer.
    other.DestroyNow(&theirs->Object());
    EXPECT_EQ(Hub<5>::In(&other), nullptr) << "gone with its component";
    auto* next = other.CreateObject("Next")->Add<Hub<5>>();
    EXPECT_EQ(Hub<5>::In(&other), next) << "found again once there is one";
    EXPECT_EQ(Hub<5>::Instance(), mine) << "the current scene's, as before";
    Scene::SetCurrent(nullptr);
}

TEST(CubeTest, TearRopeRaisesEveryJoinedSubscriberOnceInOrder) {
    Scene scene;
    Scene::SetCurrent(&scene);
    Cube* cube = scene.CreateObject("Cube")->Add<Cube>();
    cube->TearRope(7);  // no Events in the scene: nothing happens
    Events* events = scene.CreateObject("Events")->Add<Events>();
    cube->TearRope(7);  // no subscriber
    std::vector<int> calls;
    events->OnTearRope.Add([&] { calls.push_back(1); });
    // The token is kept because it is the only handle for removing this subscriber later. After
    // that only the first one runs, and the list grows from 1, 2 to 1, 2, 1.
    auto second = events->OnTearRope.Add([&] { calls.push_back(2); });
    cube->TearRope(7);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    events->OnTearRope.Remove(second);
    cube->TearRope(0);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 1}));
    Scene::SetCurrent(nullptr);
}

TEST(NotificationTest, SubscriberLeavingDuringRaiseIsNotCalledLater) {
    Notification n;
    std::vector<int> calls;
    // Declared before the first subscriber, which captures it by reference: the real token is only
    // assigned once the second subscriber has been added.
    Notification::Token b = 0;
    n.Add([&] {
        calls.push_back(1);
        n.Remove(b);
    });
    b = n.Add([&] { calls.push_back(2); });
    // In the first round subscriber 1 removes subscriber 2 before its turn, so 2 never runs. In
    // the second round it removes the same token again, which must do no harm. That gives 1, 1 and
    // one subscriber left.
    n.Invoke();
    n.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 1}));
    EXPECT_EQ(n.Count(), 1u);
}

TEST(LevelEventsTest, NewHubStartsWithoutSubscribers) {
    auto first = std::make_unique<LevelEvents>();
    int calls = 0;
    first->onRopeCut.Add([&] { ++calls; });
    first->onRopeCut.Invoke();
    // Made while the first hub is still alive with its subscriber. Raising the event on the second
    // leaves `calls` at 1, so the list belongs to the object and is not shared by the type.
    auto second = std::make_unique<LevelEvents>();
    second->onRopeCut.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(second->onRopeCut.Empty());
}

}  // namespace
}  // namespace dangle
