/*
 * Checks how a part of a scene finds a service: its own scene's entry first, then the process-wide
 * one. Entries are set with Provide on the scene's SceneServices system and read through
 * ServiceOf, ServiceIn or SceneInstance, of which SceneInstance stops at the scene. The later
 * tests follow an entry's end, by Withdraw or by the destruction of the component hosting it.
 */
#include "engine/scene/scene_services.h"

#include <gtest/gtest.h>

#include "engine/services/key_value_store.h"

namespace dangle {
namespace {

// A component without behaviour: in the first test it is the place a lookup starts from, in the
// others it is the service itself.
class Hub : public Component {
    DANGLE_COMPONENT(Hub)
public:
    static void Reflect(FieldBuilder<Hub>&) {}
};

// What a part of each scene reads from "its" store, with the process-wide store set to `global`.
TEST(SceneServices, EachSceneReadsItsOwnStoreAndAPlainSceneTheProcesssOne) {
    MemoryStore global, first, second;
    global.SetInt("who", 0);
    first.SetInt("who", 1);
    second.SetInt("who", 2);
    ScopedService<KeyValueStore> process(global);

    Scene a, b, plain;
    a.System<SceneServices>().Provide<KeyValueStore>(&first);
    b.System<SceneServices>().Provide<KeyValueStore>(&second);
    Hub* inA = a.CreateObject("A")->Add<Hub>();
    Hub* inB = b.CreateObject("B")->Add<Hub>();
    Hub* inPlain = plain.CreateObject("Plain")->Add<Hub>();

    EXPECT_EQ(ServiceOf<KeyValueStore>(*inA).GetInt("who", -1), 1);
    EXPECT_EQ(ServiceOf<KeyValueStore>(*inB).GetInt("who", -1), 2);
    EXPECT_EQ(ServiceOf<KeyValueStore>(*inPlain).GetInt("who", -1), 0) << "a scene given none: the process's";
    EXPECT_EQ(&ServiceIn<KeyValueStore>(nullptr), &global) << "no scene: the process's";
    EXPECT_EQ(SceneInstance<KeyValueStore>(&plain), nullptr) << "a scene's own never falls back";

    a.System<SceneServices>().Provide<KeyValueStore>(nullptr);
    EXPECT_EQ(ServiceOf<KeyValueStore>(*inA).GetInt("who", -1), 0) << "taken away: back to the process's";
}

TEST(SceneServices, AHostedEntryReadsEmptyOnceItsComponentIsDestroyed) {
    Scene scene;
    Hub* hub = scene.CreateObject("Hub")->Add<Hub>();
    SceneServices& services = scene.System<SceneServices>();
    // The second argument names the component the entry depends on: once that is destroyed, the
    // lookup gives null instead of a dangling pointer.
    services.Provide<Hub>(hub, hub);
    ASSERT_EQ(SceneInstance<Hub>(&scene), hub);
    scene.DestroyNow(&hub->Object());
    EXPECT_EQ(SceneInstance<Hub>(&scene), nullptr);
}

TEST(SceneServices, WithdrawTakesOutOnlyTheInstanceNamed) {
    Scene scene;
    Hub* older = scene.CreateObject("Older")->Add<Hub>();
    Hub* newer = scene.CreateObject("Newer")->Add<Hub>();
    SceneServices& services = scene.System<SceneServices>();
    services.Provide<Hub>(older, older);
    services.Provide<Hub>(newer, newer);
    // Newer has replaced older by now, so withdrawing older must change nothing.
    services.Withdraw<Hub>(older);
    EXPECT_EQ(SceneInstance<Hub>(&scene), newer) << "a part going away leaves a newer one in place";
    services.Withdraw<Hub>(newer);
    EXPECT_EQ(SceneInstance<Hub>(&scene), nullptr);
}

}  // namespace
}  // namespace dangle
