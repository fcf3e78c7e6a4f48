/*
 * Checks the lookup of process-wide services: what Get returns before, during and after a service
 * is provided, and what happens to a type with no default. Provide installs a pointer that Get
 * then returns, and a null pointer removes it again, while ScopedService does both within a block.
 * Provided services are process-wide state, so the tests undo what they install, or a later test
 * would see a leftover, possibly dangling, object.
 */
#include "engine/services/service_locator.h"

#include <gtest/gtest.h>

#include "engine/services/analytics.h"
#include "engine/services/app_info.h"
#include "engine/services/haptics_device.h"
#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "engine/services/random.h"

namespace dangle {
namespace {

// A type with no default service, so that Get has nothing to fall back on and must throw.
struct Widget {
    int value = 0;
};

TEST(ServiceLocator, ServiceWithoutDefaultThrowsUntilProvided) {
    EXPECT_FALSE(Service<Widget>::Has());
    EXPECT_THROW(Service<Widget>::Get(), std::logic_error);
    Widget w{3};
    Service<Widget>::Provide(&w);
    EXPECT_TRUE(Service<Widget>::Has());
    EXPECT_EQ(Service<Widget>::Get().value, 3);
    Service<Widget>::Provide(nullptr);
    EXPECT_FALSE(Service<Widget>::Has());
    EXPECT_THROW(Service<Widget>::Get(), std::logic_error);
}

TEST(ServiceLocator, ProvidingNullRestoresTheDefault) {
    KeyValueStore& fallback = Service<KeyValueStore>::Get();
    // Has tells whether a service was provided: it stays false although Get has just returned the
    // default.
    EXPECT_FALSE(Service<KeyValueStore>::Has());
    EXPECT_EQ(&fallback, &Service<KeyValueStore>::Get()) << "the default is one process-wide instance";
    MemoryStore mine;
    Service<KeyValueStore>::Provide(&mine);
    EXPECT_EQ(&Service<KeyValueStore>::Get(), &mine);
    Service<KeyValueStore>::Provide(nullptr);
    EXPECT_EQ(&Service<KeyValueStore>::Get(), &fallback);
}

TEST(ServiceLocator, ScopedServicesNestAndRestore) {
    // Declared before the scopes, so the stores outlive the time they are installed.
    MemoryStore outer;
    MemoryStore inner;
    KeyValueStore& fallback = Service<KeyValueStore>::Get();
    {
        ScopedService<KeyValueStore> a(outer);
        EXPECT_EQ(&Service<KeyValueStore>::Get(), &outer);
        {
            ScopedService<KeyValueStore> b(inner);
            EXPECT_EQ(&Service<KeyValueStore>::Get(), &inner);
        }
        EXPECT_EQ(&Service<KeyValueStore>::Get(), &outer);
    }
    EXPECT_EQ(&Service<KeyValueStore>::Get(), &fallback);
    EXPECT_FALSE(Service<KeyValueStore>::Has());
}

TEST(ServiceLocator, EveryPlatformServiceHasAWorkingDefault) {
    // The defaults are usable as they are, with no set-up.
    Service<KeyValueStore>::Get().SetInt("service-locator-test", 4);
    EXPECT_EQ(Service<KeyValueStore>::Get().GetInt("service-locator-test"), 4);
    Service<KeyValueStore>::Get().DeleteKey("service-locator-test");

    // Both generators must be at their first draw, so this holds only while nothing earlier in the
    // process has drawn from the default.
    Random expected(0);
    EXPECT_EQ(Service<Random>::Get().NextUInt32(), expected.NextUInt32()) << "the default generator has seed 0";

    EXPECT_NE(dynamic_cast<LogHapticsDevice*>(&Service<HapticsDevice>::Get()), nullptr);
    EXPECT_EQ(Service<AppInfo>::Get().Version(), DANGLE_VERSION);

    // The default sink is shared too, hence the clearing before and after: the count of 2 must
    // cover just these two events.
    MemoryAnalyticsSink& sink = ServiceDefault<Analytics>::Sink();
    sink.Clear();
    Service<DesignEventClient>::Get().Event("Open", 2.0f);
    Service<LevelProgressClient>::Get().LevelStarted("Level_001");
    ASSERT_EQ(sink.Events().size(), 2u);
    EXPECT_EQ(sink.Events()[0].name, "Open");
    EXPECT_EQ(sink.Events()[1].kind, AnalyticsEvent::Kind::LevelStarted);
    sink.Clear();
}

TEST(ServiceLocator, AnalyticsClientsFollowTheProvidedHub) {
    Analytics hub;
    MemoryAnalyticsSink sink;
    hub.AddSink(&sink);
    // The clients are looked up after the hub is provided, and their events must reach this hub's
    // sink, not the default one.
    ScopedService<Analytics> scope(hub);
    Service<DesignEventClient>::Get().Event("FirstOpen");
    Service<LevelProgressClient>::Get().LevelFinished(true, 0, "Level_002");
    EXPECT_EQ(sink.Names(), (std::vector<std::string>{"FirstOpen", "Level_002"}));
}

}  // namespace
}  // namespace dangle
