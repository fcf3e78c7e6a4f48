/*
 * Checks the typed wrappers that read and write one key of the key-value store. A wrapper takes a
 * key and a default and works on whichever store is provided as the service at that moment, so a
 * ScopedService must be alive while wrappers are used. Most tests provide a MemoryStore and
 * compare what a wrapper says with what the store itself holds. The last one uses a database file
 * and opens it twice to show that the values stay.
 */
#include "game/core/store_wrapper.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/services/key_value_store.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

class StoreWrapperTest : public ::testing::Test {
protected:
    // The store is declared before the scope that provides it, so the scope ends first and the
    // service never refers to a destroyed store.
    MemoryStore store_;
    ScopedService<KeyValueStore> scope_{store_};
};

// One row per situation: what the store holds under the key beforehand (nothing, or an int), the
// wrapper's default, and what GetValue must give.
struct BoolCase {
    const char* name;
    // Empty means that the key is missing, which is not the same as a stored 0: a missing key
    // gives the default, a 0 gives false.
    std::optional<int> stored;
    bool defaultValue;
    bool expected;
};

class StoreWrapperBoolRead : public StoreWrapperTest, public ::testing::WithParamInterface<BoolCase> {};

TEST_P(StoreWrapperBoolRead, TrueExactlyWhenTheStoredIntIsOne) {
    const BoolCase& c = GetParam();
    if (c.stored) store_.SetInt("Vibrate", *c.stored);
    StoreWrapperBool value("Vibrate", c.defaultValue);
    // GetValue has run by the time the key is looked up below, so a read that wrote its default
    // into the store would be noticed.
    EXPECT_EQ(value.GetValue(), c.expected);
    EXPECT_EQ(store_.HasKey("Vibrate"), c.stored.has_value()) << "reading writes nothing";
}

// In the rows with a stored value the default is the opposite of the expected result, so falling
// back to the default cannot pass. A stored 2 with default true must read false: only 1 counts as
// true, not every non-zero int.
INSTANTIATE_TEST_SUITE_P(Cases, StoreWrapperBoolRead,
                         ::testing::Values(BoolCase{"MissingDefaultTrue", std::nullopt, true, true},
                                           BoolCase{"MissingDefaultFalse", std::nullopt, false, false},
                                           BoolCase{"StoredOne", 1, false, true},
                                           BoolCase{"StoredZero", 0, true, false},
                                           BoolCase{"StoredTwo", 2, true, false},
                                           BoolCase{"StoredMinusOne", -1, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreWrapperTest, BoolIsWrittenAsTheIntsZeroAndOne) {
    StoreWrapperBool value("Sound", true);
    value.SetValue(false);
    EXPECT_FALSE(value.GetValue());
    // Stops the test if there is not exactly one entry, because the next line reads the first one.
    ASSERT_EQ(store_.AllEntries().size(), 1u);
    EXPECT_EQ(store_.AllEntries()[0].kind, KeyValueStore::Entry::Kind::Int);
    // The fallback -1 is neither of the two values a bool is written as, so a missing key cannot
    // pass for a stored 0.
    EXPECT_EQ(store_.GetInt("Sound", -1), 0);
    value.SetValue(true);
    EXPECT_EQ(store_.GetInt("Sound", -1), 1);
    EXPECT_TRUE(value.GetValue());
}

TEST_F(StoreWrapperTest, IntReadsDefaultOnAFreshStoreAndAnotherWrapperSeesWrites) {
    StoreWrapperInt level("lvl", 0);
    EXPECT_EQ(level.key(), "lvl");
    EXPECT_EQ(level.GetValue(), 0);
    level.SetValue(5);
    // A second wrapper on the same key, with default 0, reads 5. The value therefore lives in the
    // store and not in the wrapper that wrote it.
    EXPECT_EQ(StoreWrapperInt("lvl", 0).GetValue(), 5);
    EXPECT_EQ(store_.GetInt("lvl"), 5) << "written at once, as an int";
}

TEST_F(StoreWrapperTest, NothingIsCached) {
    StoreWrapperInt level("dummyLvl", 0);
    StoreWrapperFloat volume("volume", 1.0f);
    StoreWrapperString name("name", "none");
    EXPECT_EQ(level.GetValue(), 0);
    EXPECT_EQ(volume.GetValue(), 1.0f);
    EXPECT_EQ(name.GetValue(), "none");
    // Code that uses the store directly changes what the wrappers read.
    store_.SetInt("dummyLvl", 9);
    store_.SetFloat("volume", 0.5f);
    store_.SetString("name", "Dangle");
    EXPECT_EQ(level.GetValue(), 9);
    EXPECT_EQ(volume.GetValue(), 0.5f);
    EXPECT_EQ(name.GetValue(), "Dangle");
    // After the wrappers have read real values the keys vanish, and each one returns to its own
    // default instead of the last value it saw.
    store_.DeleteAll();
    EXPECT_EQ(level.GetValue(), 0);
    EXPECT_EQ(volume.GetValue(), 1.0f);
    EXPECT_EQ(name.GetValue(), "none");
}

TEST_F(StoreWrapperTest, FloatAndStringRoundTripWithTheirDefaults) {
    StoreWrapperFloat f("f", -2.5f);
    EXPECT_EQ(f.GetValue(), -2.5f);
    // 0.125 and the other floats here are exact in binary, so comparing them with == is sound.
    f.SetValue(0.125f);
    EXPECT_EQ(f.GetValue(), 0.125f);
    EXPECT_EQ(store_.GetFloat("f"), 0.125f);

    StoreWrapperString s("s", "default");
    EXPECT_EQ(s.GetValue(), "default");
    s.SetValue("");
    EXPECT_EQ(s.GetValue(), "") << "an empty string is a value, not a missing key";
    // Quotes, semicolons and dashes must come back unchanged. This goes through the MemoryStore,
    // not through a database.
    s.SetValue("'; DROP TABLE kv; --");
    EXPECT_EQ(s.GetValue(), "'; DROP TABLE kv; --");
}

TEST_F(StoreWrapperTest, KeyHeldAsAnotherTypeReadsTheDefault) {
    // The text "3" is not parsed as a number and the int 3 is not widened to a float. The defaults
    // 7, 0.5 and "d" differ from what a conversion would give, so one would be noticed.
    store_.SetString("lvl", "3");
    EXPECT_EQ(StoreWrapperInt("lvl", 7).GetValue(), 7);
    EXPECT_TRUE(StoreWrapperBool("lvl", true).GetValue());
    store_.SetInt("f", 3);
    EXPECT_EQ(StoreWrapperFloat("f", 0.5f).GetValue(), 0.5f);
    EXPECT_EQ(StoreWrapperString("f", "d").GetValue(), "d");
}

TEST(StoreWrapperPersistence, ValuesWrittenInOneRunAreReadInTheNext) {
    const auto dir = dangle::testing::MakeTempDir("dangle-core-test-");
    // Clears away the folder as well, so the first Open starts with neither the file nor its
    // directory in place.
    std::filesystem::remove_all(dir);
    const auto file = dir / "store.db";
    {
        auto store = SqliteStore::Open(file);
        ScopedService<KeyValueStore> scope(*store);
        StoreWrapperInt("lvl", 0).SetValue(3);
        StoreWrapperBool("Music", true).SetValue(false);
        StoreWrapperFloat("volume", 1.0f).SetValue(0.75f);
        StoreWrapperString("name", "").SetValue("Grüße");
    }
    {
        auto store = SqliteStore::Open(file);
        ScopedService<KeyValueStore> scope(*store);
        // Every default differs from the value written above, so a lost key shows up as a failure.
        // "Grüße" also checks that text beyond ASCII survives the file.
        EXPECT_EQ(StoreWrapperInt("lvl", 0).GetValue(), 3);
        EXPECT_FALSE(StoreWrapperBool("Music", true).GetValue());
        EXPECT_EQ(StoreWrapperFloat("volume", 1.0f).GetValue(), 0.75f);
        EXPECT_EQ(StoreWrapperString("name", "").GetValue(), "Grüße");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace dangle
