// The store contract, run against both stores.
#include "engine/services/key_value_store.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>

#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

using Kind = KeyValueStore::Entry::Kind;

class MemoryMaker {
public:
    std::unique_ptr<KeyValueStore> Make() { return std::make_unique<MemoryStore>(); }
};

// Keeps the temporary folder alive while the store uses the file in it.
class SqliteMaker {
public:
    std::unique_ptr<KeyValueStore> Make() { return SqliteStore::Open(dir_ / "store.db"); }

private:
    testing::TempDir dir_;
};

// Builds a store per test through the maker, so the typed tests below run once against memory and
// once against SQLite, with nothing left over from one another.
template <class Maker>
class StoreContract : public ::testing::Test {
protected:
    StoreContract() : store_(maker_.Make()) {}
    KeyValueStore& store() { return *store_; }

    // Declared before store_, so it is built first and destroyed last: the store is gone before
    // the folder it may have its file in.
    Maker maker_;
    std::unique_ptr<KeyValueStore> store_;
};

using Makers = ::testing::Types<MemoryMaker, SqliteMaker>;
// Gives the typed suites readable names, StoreContract/Memory and StoreContract/Sqlite, in place
// of an index.
class MakerNames {
public:
    template <class T>
    static std::string GetName(int) {
        return std::is_same_v<T, MemoryMaker> ? "Memory" : "Sqlite";
    }
};
TYPED_TEST_SUITE(StoreContract, Makers, MakerNames);

TYPED_TEST(StoreContract, MissingKeyGivesTheDefault) {
    // The this-> is needed because store() belongs to a base class that depends on the type
    // parameter.
    KeyValueStore& s = this->store();
    EXPECT_FALSE(s.HasKey("lvl"));
    EXPECT_EQ(s.GetInt("lvl"), 0);
    EXPECT_EQ(s.GetInt("lvl", 7), 7);
    EXPECT_EQ(s.GetFloat("f", 1.5f), 1.5f);
    EXPECT_EQ(s.GetString("s"), "");
    EXPECT_EQ(s.GetString("s", "fallback"), "fallback");
    EXPECT_FALSE(s.HasKey("lvl")) << "reading does not create the key";
}

TYPED_TEST(StoreContract, IntsRoundTrip) {
    KeyValueStore& s = this->store();
    for (int v : {0, 1, -1, 42, INT_MAX, INT_MIN}) {
        s.SetInt("k", v);
        // 99 is not among the values, so a lost write cannot pass as a match.
        EXPECT_EQ(s.GetInt("k", 99), v);
    }
    EXPECT_TRUE(s.HasKey("k"));
}

TYPED_TEST(StoreContract, FloatsRoundTripBitForBit) {
    KeyValueStore& s = this->store();
    for (float v : {0.0f, -0.0f, 0.1f, -3.75f, FLT_MAX, FLT_MIN, FLT_TRUE_MIN, INFINITY, -INFINITY}) {
        s.SetFloat("f", v);
        const float got = s.GetFloat("f", 99.0f);
        // -0.0f == 0.0f holds, so the sign is checked apart from the value.
        EXPECT_EQ(std::signbit(got), std::signbit(v)) << v;
        EXPECT_EQ(got, v);
    }
    // SQLite turns a bound NaN into NULL, which must not be read as a missing value; NaN also
    // differs from itself, hence isnan.
    s.SetFloat("nan", NAN);
    EXPECT_TRUE(std::isnan(s.GetFloat("nan", 1.0f))) << "a stored NaN is not a missing value";
}

TYPED_TEST(StoreContract, StringsRoundTripAnyBytes) {
    KeyValueStore& s = this->store();
    // The explicit length 10 keeps the bytes after the embedded zero, which a plain literal would
    // lose.
    const std::string values[] = {"", "plain", "Grüße, 世界 🎈", std::string("nul\0inside", 10), "\xff\xfe not utf-8",
                                  std::string(100000, 'x')};
    for (const std::string& v : values) {
        s.SetString("s", v);
        EXPECT_EQ(s.GetString("s", "default"), v);
    }
}

TYPED_TEST(StoreContract, ReadingAnotherTypeGivesTheDefault) {
    KeyValueStore& s = this->store();
    s.SetInt("i", 3);
    s.SetFloat("f", 2.5f);
    s.SetString("s", "7");
    EXPECT_EQ(s.GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(s.GetString("i", "d"), "d");
    EXPECT_EQ(s.GetInt("f", -1), -1);
    EXPECT_EQ(s.GetString("f", "d"), "d");
    EXPECT_EQ(s.GetInt("s", -1), -1);
    EXPECT_EQ(s.GetFloat("s", -1.0f), -1.0f);
    EXPECT_TRUE(s.HasKey("i") && s.HasKey("f") && s.HasKey("s"));
}

TYPED_TEST(StoreContract, WritingAnotherTypeReplacesTheValue) {
    KeyValueStore& s = this->store();
    s.SetInt("k", 3);
    s.SetString("k", "three");
    EXPECT_EQ(s.GetString("k"), "three");
    EXPECT_EQ(s.GetInt("k", -1), -1);
    // A key has one value whatever its type: the string takes the place of the int instead of
    // standing beside it.
    ASSERT_EQ(s.AllEntries().size(), 1u);
    EXPECT_EQ(s.AllEntries()[0].kind, Kind::String);
}

TYPED_TEST(StoreContract, DeleteKeyAndDeleteAll) {
    KeyValueStore& s = this->store();
    s.SetInt("a", 1);
    s.SetInt("b", 2);
    s.SetString("c", "3");
    s.DeleteKey("a");
    // Deleting an absent key changes nothing and is not an error.
    s.DeleteKey("never there");
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_EQ(s.GetInt("a", -1), -1);
    EXPECT_EQ(s.GetInt("b"), 2);
    s.DeleteAll();
    EXPECT_TRUE(s.AllEntries().empty());
    s.SetInt("b", 5);
    EXPECT_EQ(s.GetInt("b"), 5) << "the store still works after DeleteAll";
}

TYPED_TEST(StoreContract, AllEntriesAreSortedByKeyWithTheirTypes) {
    KeyValueStore& s = this->store();
    s.SetString("b", "two");
    s.SetInt("Z", 26);
    s.SetFloat("a", 0.5f);
    s.SetInt("", 0);
    s.SetInt("\xc3\xa9", 1);  // é sorts after every ASCII key
    // Byte order: the empty key first, then Z (0x5A) before a (0x61), then b, and 0xC3 last. The
    // fields a kind does not use are zero or empty, which matters because entries are compared
    // whole.
    const std::vector<KeyValueStore::Entry> expected = {
        {"", Kind::Int, 0, 0.0f, ""},       {"Z", Kind::Int, 26, 0.0f, ""},
        {"a", Kind::Float, 0, 0.5f, ""},    {"b", Kind::String, 0, 0.0f, "two"},
        {"\xc3\xa9", Kind::Int, 1, 0.0f, ""},
    };
    EXPECT_EQ(s.AllEntries(), expected);
}

// Keys and values that would change a statement if they were ever pasted into SQL.
const std::string HOSTILE[] = {
    "'; DROP TABLE kv; --",
    "\"; DELETE FROM kv; --",
    "lvl' OR '1'='1",
    "a;b;c",
    "SELECT * FROM kv",
    "?1 ?2 :key @value $x",
    "%_ LIKE wildcards",
    "Robert'); DROP TABLE Students;--",
    "",
    "ключ 🔑 鍵",
    std::string("nul\0key", 7),
    "line\nbreak\ttab",
};

TYPED_TEST(StoreContract, HostileKeysAndValuesRoundTripVerbatim) {
    KeyValueStore& s = this->store();
    // An unrelated row that a statement broken open by a key or value could change or drop.
    s.SetInt("canary", 1234);
    for (const std::string& h : HOSTILE) {
        s.SetString(h, h);
        s.SetString("value", h);
        EXPECT_EQ(s.GetString(h, "missing"), h);
        EXPECT_EQ(s.GetString("value", "missing"), h);
    }
    // Reads again after all the writes, so a key that a later one overwrote is caught.
    for (const std::string& h : HOSTILE) EXPECT_EQ(s.GetString(h, "missing"), h) << "keys stay distinct";
    EXPECT_EQ(s.GetInt("canary"), 1234) << "nothing else was touched";
    std::vector<KeyValueStore::Entry> all = s.AllEntries();
    // Neither canary nor value is in HOSTILE, so the store ends with 12 + 2 = 14 entries, and 13
    // after the one delete below.
    EXPECT_EQ(all.size(), std::size(HOSTILE) + 2);
    s.DeleteKey("'; DROP TABLE kv; --");
    EXPECT_FALSE(s.HasKey("'; DROP TABLE kv; --"));
    EXPECT_EQ(s.GetInt("canary"), 1234);
    EXPECT_EQ(s.AllEntries().size(), std::size(HOSTILE) + 1);
}

}  // namespace
}  // namespace dangle
