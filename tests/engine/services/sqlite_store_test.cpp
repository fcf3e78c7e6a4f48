// What the SQLite store adds to the contract: persistence, commits, and damaged or unusable files.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <iterator>
#include <set>

#include "engine/services/key_value_store.h"
#include "engine/services/log.h"
#include "tests/support/temp_dir.h"

namespace dangle {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a comparison with expected non-empty
// bytes fails instead of throwing.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The trunc flag drops the old content first, so the file ends up holding exactly these bytes,
// even when they are fewer than before.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on a separate connection, as another program would see the file.
std::string QueryOne(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error here. A plain open would create an
    // empty database and hide that the store never wrote one.
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // This text also stays when the SQL fails to prepare, for example because the table is
    // missing, so it never passes for a real value such as "0".
    std::string result = "<no row>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        // SQLite converts a number to text here, which is why callers compare with "2" and not 2.
        // The text belongs to the statement, so it is copied before the finalize below.
        result = text ? reinterpret_cast<const char*>(text) : "<null>";
    }
    // The statement goes before the connection, because sqlite3_close refuses to close while a
    // statement is open. Finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// Unlike QueryOne, this creates the file when it is missing, and the damage functions that first
// remove the store depend on that. A failed ASSERT leaves only this helper; the calling test runs
// on.
void ExecSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

std::set<fs::path> DamagedFilesIn(const fs::path& dir) {
    std::set<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir)) {
        // The match may lie anywhere in the name, so a journal moved along with its store, ending
        // in "-wal", would be counted as well.
        if (e.path().filename().string().find(".damaged-") != std::string::npos) found.insert(e.path());
    }
    return found;
}

class SqliteStoreTest : public ::testing::Test {
protected:
    testing::TempDir dir_;
    // Must stay below dir_, because members are initialized in the order of declaration and this
    // path is built from it. Nothing is created here: each test starts without a store file.
    fs::path file_ = dir_ / "store.db";
};

TEST_F(SqliteStoreTest, ValuesSurviveClosingAndReopening) {
    {
        auto store = SqliteStore::Open(file_);
        EXPECT_FALSE(store->IsInMemory());
        EXPECT_EQ(store->Path(), file_);
        store->SetInt("lvl", 9);
        // 0.25 has an exact binary form, so the check after reopening can ask for equality without
        // a tolerance.
        store->SetFloat("volume", 0.25f);
        store->SetString("name", "Grüße 'quoted'; DROP TABLE kv; --");
        store->SetInt("gone", 1);
        store->DeleteKey("gone");
    }
    auto store = SqliteStore::Open(file_);
    EXPECT_EQ(store->GetInt("lvl"), 9);
    EXPECT_EQ(store->GetFloat("volume"), 0.25f);
    EXPECT_EQ(store->GetString("name"), "Grüße 'quoted'; DROP TABLE kv; --");
    EXPECT_FALSE(store->HasKey("gone"));
    // Four keys were written and "gone" was deleted, which leaves lvl, volume and name.
    EXPECT_EQ(store->AllEntries().size(), 3u);
}

TEST_F(SqliteStoreTest, CreatesMissingDirectories) {
    const fs::path nested = dir_ / "a" / "b" / "store.db";
    auto store = SqliteStore::Open(nested);
    store->SetInt("x", 1);
    EXPECT_FALSE(store->IsInMemory());
    EXPECT_TRUE(fs::exists(nested));
}

TEST_F(SqliteStoreTest, EveryWriteIsCommittedAtOnceInWalMode) {
    auto store = SqliteStore::Open(file_);
    store->SetInt("Open", 2);
    // Another connection sees the value while the store is still open: nothing waits in an
    // open transaction.
    EXPECT_EQ(QueryOne(file_, "SELECT value FROM kv WHERE key = 'Open'"), "2");
    // WAL mode is recorded in the database file itself, so a separate connection reports what the
    // store has set.
    EXPECT_EQ(QueryOne(file_, "PRAGMA journal_mode"), "wal");
    // The journal is looked for while the store is open, because SQLite normally removes it when
    // the last connection closes.
    EXPECT_TRUE(fs::exists(dir_ / "store.db-wal"));
    // Reads leave no transaction open either: another connection can write and the store sees it.
    EXPECT_EQ(store->GetInt("Open"), 2);
    EXPECT_EQ(store->AllEntries().size(), 1u);
    EXPECT_EQ(QueryOne(file_, "PRAGMA wal_checkpoint(TRUNCATE)"), "0") << "no reader holds the journal";
    // The change is made behind the store's back. The next read must give 3, so a value remembered
    // from the earlier SetInt would fail the test.
    ExecSql(file_, "UPDATE kv SET value = 3 WHERE key = 'Open'");
    EXPECT_EQ(store->GetInt("Open"), 3);
    store->DeleteKey("Open");
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM kv"), "0");
}

TEST_F(SqliteStoreTest, HostileKeysAreStoredAsDataOnDisk) {
    {
        auto store = SqliteStore::Open(file_);
        store->SetInt("'; DROP TABLE kv; --", 1);
        store->SetString("x", "'); DELETE FROM kv; --");
    }
    // Counting from outside shows that the table still exists and holds both rows: neither the
    // DROP in the key nor the DELETE in the value ran.
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM kv"), "2");
    auto store = SqliteStore::Open(file_);
    EXPECT_EQ(store->GetInt("'; DROP TABLE kv; --"), 1);
    EXPECT_EQ(store->GetString("x"), "'); DELETE FROM kv; --");
}

// How a file gets damaged, given the path of a healthy store that has been closed.
struct DamageCase {
    std::string name;
    // A plain function pointer, so only functions without captured state fit. An ASSERT that fails
    // inside one returns to the test, which then goes on with whatever file is there.
    void (*damage)(const fs::path& file);
    std::string reasonPart;  // what the error line says about the file
};

void Garbage(const fs::path& file) {
    std::string bytes;
    // The bytes follow a fixed sequence, starting 0, 138, 25, so each run damages the file in the
    // same way. The start does not match the header text of a SQLite file.
    for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919) % 251);
    WriteBytes(file, bytes);
}

void Truncated(const fs::path& file) {
    const std::string bytes = ReadBytes(file);
    // The first half keeps the SQLite header, so the file is still recognized as a database, but
    // pages that its tree refers to are gone. That is why the expected reason differs from the
    // garbage case.
    WriteBytes(file, bytes.substr(0, bytes.size() / 2));
}

void ScrambledPage(const fs::path& file) {
    // Page 1 (the schema) stays intact; a page of the table's tree is overwritten.
    std::string bytes = ReadBytes(file);
    const size_t pageSize = 4096;
    // Makes sure the overwritten range lies well inside the file; a smaller store would have the
    // loop write past the end of the string.
    ASSERT_GT(bytes.size(), 4 * pageSize);
    // Covers bytes 8192 to 12287, which is page 3, as SQLite counts pages from 1. The header on
    // page 1 remains readable, so the damage has to be found by the integrity check.
    for (size_t i = 2 * pageSize; i < 3 * pageSize; ++i) bytes[i] = static_cast<char>(i * 31 % 256);
    WriteBytes(file, bytes);
}

void ForeignTable(const fs::path& file) {
    // The healthy database has to go first, otherwise its kv table would still be there beside the
    // foreign one.
    fs::remove(file);
    ExecSql(file, "CREATE TABLE settings (name TEXT, value TEXT); INSERT INTO settings VALUES ('a', 'b');");
}

// The table has the expected name but only two columns, while a row of the real table takes three
// values. Looking for the table by name alone would accept this file.
void WrongColumns(const fs::path& file) {
    fs::remove(file);
    ExecSql(file, "CREATE TABLE kv (key TEXT PRIMARY KEY, value TEXT); INSERT INTO kv VALUES ('lvl', '3');");
}

// These 14 bytes are less than the 100-byte header of a SQLite file, but not zero bytes, so the
// file counts as damaged and not as an empty new store.
void TextFile(const fs::path& file) { WriteBytes(file, "lvl=3\nSound=1\n"); }

// GoogleTest finds this function through the namespace of DamageCase, so it must stay in the same
// one. Without it a failing case would be printed as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStore : public SqliteStoreTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    void MakeHealthyStoreWithData() {
        // The store is local, so it is closed when this method returns. Closing the last
        // connection also brings the journal into the main file, so the damage functions find all
        // rows there.
        auto store = SqliteStore::Open(file_);
        // Enough rows for several pages, so that cutting the file cuts the tree.
        for (int i = 0; i < 200; ++i) store->SetString("key" + std::to_string(i), std::string(300, 'a' + i % 26));
    }
};

TEST_P(DamagedStore, IsSetAsideWithOneLineAndAFreshStoreWorks) {
    MakeHealthyStoreWithData();
    GetParam().damage(file_);
    // Read after the damage and before the store opens the file, so it is the reference for what
    // the set-aside file must contain.
    const std::string damagedBytes = ReadBytes(file_);

    LogCapture capture;
    auto store = SqliteStore::Open(file_);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->IsInMemory());

    // One error line, naming the file, what is wrong and where the file went.
    const std::vector<std::string> errors = capture.ErrorTexts();
    // An ASSERT, because the checks below index errors[0]. A second line would fail it too: one
    // damaged file must give one message.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(capture.Texts());
    const fs::path moved = store->SetAsidePath();
    ASSERT_FALSE(moved.empty());
    EXPECT_NE(errors[0].find(file_.string() + " is damaged"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().reasonPart), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("moved it to " + moved.string()), std::string::npos) << errors[0];

    // The old file is kept, byte for byte, beside the fresh one.
    EXPECT_EQ(moved.parent_path(), dir_.Path());
    // rfind with position 0 can match only at the very start, so this tests for a prefix. The rest
    // of the name is left open.
    EXPECT_EQ(moved.filename().string().rfind("store.db.damaged-", 0), 0u) << moved;
    EXPECT_EQ(ReadBytes(moved), damagedBytes);

    EXPECT_TRUE(store->AllEntries().empty());
    store->SetInt("lvl", 4);
    // Closes the store before the same path is opened again. Clearing the capture then leaves only
    // the messages of the second opening to be checked.
    store.reset();
    capture.Clear();
    auto reopened = SqliteStore::Open(file_);
    EXPECT_EQ(reopened->GetInt("lvl"), 4);
    EXPECT_TRUE(reopened->SetAsidePath().empty());
    EXPECT_TRUE(capture.ErrorTexts().empty()) << "the fresh store is healthy";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStore,
    ::testing::Values(DamageCase{"GarbageBytes", Garbage, "file is not a database"},
                      DamageCase{"TextFile", TextFile, "file is not a database"},
                      DamageCase{"TruncatedDatabase", Truncated, "malformed"},
                      DamageCase{"ScrambledPage", ScrambledPage, "integrity check failed"},
                      DamageCase{"DatabaseWithAnotherTable", ForeignTable, "without the key-value table"},
                      DamageCase{"KeyValueTableOfWrongShape", WrongColumns, "wrong columns"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SqliteStoreTest, RepeatedDamageNeverOverwritesAnEarlierSetAsideFile) {
    std::set<std::string> contents;
    for (int i = 0; i < 3; ++i) {
        // Only the digit differs, which makes the three contents distinct. If one set-aside file
        // replaced another, its text would be missing from the set compared at the end.
        const std::string bytes = "not a database, number " + std::to_string(i) + std::string(200, '#');
        WriteBytes(file_, bytes);
        contents.insert(bytes);
        LogCapture capture;
        // The store closes at the end of each round, so the next round overwrites a file that
        // nobody has open.
        auto store = SqliteStore::Open(file_);
        EXPECT_EQ(capture.ErrorTexts().size(), 1u);
    }
    const std::set<fs::path> damaged = DamagedFilesIn(dir_.Path());
    ASSERT_EQ(damaged.size(), 3u);
    std::set<std::string> kept;
    for (const fs::path& p : damaged) kept.insert(ReadBytes(p));
    // Contents are compared and not names, because the test does not know which suffix each file
    // was given.
    EXPECT_EQ(kept, contents);
}

TEST_F(SqliteStoreTest, JournalOfADamagedFileMovesWithIt) {
    WriteBytes(file_, std::string(4096, 'x'));
    // SQLite finds a journal by its name, the database name plus "-wal". Left in place, this one
    // would lie beside the fresh database as if it were its own.
    WriteBytes(dir_ / "store.db-wal", "stale journal");
    LogCapture capture;
    auto store = SqliteStore::Open(file_);
    const fs::path moved = store->SetAsidePath();
    ASSERT_FALSE(moved.empty());
    fs::path movedWal = moved;
    // The += operator appends to the file name itself, whereas / would add a new path component.
    movedWal += "-wal";
    EXPECT_EQ(ReadBytes(movedWal), "stale journal");
    store->SetInt("lvl", 1);
    EXPECT_EQ(store->GetInt("lvl"), 1);
}

TEST_F(SqliteStoreTest, EmptyFileIsANewStoreSaidInOneLine) {
    // SQLite accepts a file of zero bytes as an empty database and reports no error, so the store
    // has to notice this case by the file's size.
    WriteBytes(file_, "");
    LogCapture capture;
    auto store = SqliteStore::Open(file_);
    // Not damage (nothing to set aside), but every saved value is gone: one line says so.
    const std::vector<std::string> errors = capture.ErrorTexts();
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(capture.Texts());
    EXPECT_EQ(errors[0], "Key-value store " + file_.string() +
                             " was an empty file (0 bytes): no saved values; started a fresh store");
    // The problem can also be asked of the store itself, and must be the same text as the logged
    // line.
    EXPECT_EQ(store->OpenProblem(), errors[0]);
    EXPECT_TRUE(store->SetAsidePath().empty());
    EXPECT_FALSE(store->IsInMemory());
    store->SetInt("a", 1);
    EXPECT_EQ(store->GetInt("a"), 1);
    store.reset();
    capture.Clear();
    EXPECT_EQ(SqliteStore::Open(file_)->GetInt("a"), 1);
    EXPECT_TRUE(capture.ErrorTexts().empty()) << "a missing file is a new store, without a line";
}

// A store of the game's few keys, one byte short: the quick check passes it, the key index has
// lost a row, and a write would have added a second row for the same key.
TEST_F(SqliteStoreTest, AStoreOneByteShortIsSetAsideNotWrittenTwice) {
    {
        auto store = SqliteStore::Open(file_);
        for (const char* key : {"IsLaunchingFirstTime", "Open", "dummyLvl", "lvl", "Sound", "Music", "Vibration"})
            store->SetInt(key, 1);
    }
    const std::string bytes = ReadBytes(file_);
    // Only the last byte of the last page goes; header and schema stay as they were.
    WriteBytes(file_, bytes.substr(0, bytes.size() - 1));
    // quick_check does not compare index entries with table rows, and integrity_check does. Both
    // results are asserted, so the test stops if the shortened file no longer shows that
    // difference.
    ASSERT_EQ(QueryOne(file_, "PRAGMA quick_check"), "ok") << "the damage this test is about";
    ASSERT_NE(QueryOne(file_, "PRAGMA integrity_check"), "ok");
    const std::string damaged = ReadBytes(file_);

    LogCapture capture;
    auto store = SqliteStore::Open(file_);
    const std::vector<std::string> errors = capture.ErrorTexts();
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(capture.Texts());
    EXPECT_NE(errors[0].find("is damaged (integrity check failed: "), std::string::npos) << errors[0];
    ASSERT_FALSE(store->SetAsidePath().empty());
    EXPECT_EQ(ReadBytes(store->SetAsidePath()), damaged) << "set aside, never written";
    store->SetInt("Open", 2);
    store->SetInt("Open", 3);
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM kv WHERE key = 'Open'"), "1");
}

TEST_F(SqliteStoreTest, AFreshStoreTakesItsSetUpInOneCommit) {
    auto store = SqliteStore::Open(file_);
    store->BeginSetUp();
    store->SetInt("lvl", 0);
    store->SetInt("Open", 1);
    EXPECT_EQ(store->GetInt("Open"), 1) << "the store reads its own set-up";
    // The answer is "0" and not "<no row>", so the table itself was already committed when the
    // store opened; only the two values are waiting.
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM kv"), "0") << "not committed before the set-up ends";
    store->FinishSetUp();
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM kv"), "2");
    // After the set-up, and on a store that held values, every write is committed at once.
    store->BeginSetUp();
    store->SetInt("Open", 2);
    // The store now holds values, so the second BeginSetUp must not hold writes back: the other
    // connection sees 2 without any FinishSetUp.
    EXPECT_EQ(QueryOne(file_, "SELECT value FROM kv WHERE key = 'Open'"), "2");
    store.reset();
    auto reopened = SqliteStore::Open(file_);
    // The same rule after reopening: the values come from an earlier run, and the write is still
    // visible at once.
    reopened->BeginSetUp();
    reopened->SetInt("lvl", 5);
    EXPECT_EQ(QueryOne(file_, "SELECT value FROM kv WHERE key = 'lvl'"), "5");
}

TEST_F(SqliteStoreTest, ASetUpNeverFinishedIsCommittedWhenTheStoreCloses) {
    {
        auto store = SqliteStore::Open(file_);
        store->BeginSetUp();
        store->SetInt("lvl", 4);
    }
    EXPECT_EQ(SqliteStore::Open(file_)->GetInt("lvl"), 4);
}

// Another program holds the write lock: a write waits, tries again, and is said when it is lost.
TEST_F(SqliteStoreTest, AWriteWaitsForALockAndSaysWhenItIsLost) {
    auto store = SqliteStore::Open(file_);
    std::vector<std::string> said;
    store->SetFailureListener([&](const std::string& line) { said.push_back(line); });
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock right away; a plain BEGIN would wait for a first write
    // and leave the store unhindered.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Released after 1.5 s: longer than one busy timeout, within the retries.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    LogCapture capture;
    store->SetInt("Open", 7);
    // The thread uses the connection `other`, so it must have finished before this test uses that
    // connection again.
    release.join();
    EXPECT_TRUE(said.empty()) << ::testing::PrintToString(said);
    EXPECT_EQ(QueryOne(file_, "SELECT value FROM kv WHERE key = 'Open'"), "7");

    // Held for good: the write is lost, with one line to the listener and to the log.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The lock is released only after this call returns, so the store has to give up by itself; a
    // write that retried forever would hang here.
    store->SetInt("Open", 8);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("could not write the int under \"Open\""), std::string::npos) << said[0];
    // The capture began before the first write, so this equality also shows that the write which
    // merely waited logged no error.
    EXPECT_EQ(capture.ErrorTexts(), said);
    // Still 7: the lost 8 must not be readable from the store when it never reached the file.
    EXPECT_EQ(store->GetInt("Open"), 7);
}

TEST_F(SqliteStoreTest, DirectoryThatCannotBeCreatedFallsBackToMemory) {
    // A plain file in the middle of the path stops directory creation for every user, even root,
    // whom permissions alone would not hold back.
    WriteBytes(dir_ / "occupied", "a file where a directory should be");
    const fs::path file = dir_ / "occupied" / "data" / "store.db";
    LogCapture capture;
    auto store = SqliteStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(store->IsInMemory());
    const std::vector<std::string> errors = capture.ErrorTexts();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("in-memory"), std::string::npos) << errors[0];
    store->SetInt("lvl", 2);
    EXPECT_EQ(store->GetInt("lvl"), 2) << "the in-memory store works for the run";
    EXPECT_EQ(ReadBytes(dir_ / "occupied"), "a file where a directory should be");
}

TEST_F(SqliteStoreTest, PathThatIsADirectoryIsLeftAloneAndFallsBackToMemory) {
    // The directory has content, so the final check would notice if the store had removed or
    // replaced it to make room for its file.
    fs::create_directories(file_ / "inside");
    LogCapture capture;
    auto store = SqliteStore::Open(file_);
    EXPECT_TRUE(store->IsInMemory());
    EXPECT_EQ(capture.ErrorTexts().size(), 1u);
    EXPECT_TRUE(DamagedFilesIn(dir_.Path()).empty()) << "an unusable path is not damage";
    EXPECT_TRUE(fs::is_directory(file_ / "inside"));
}

// Runs `body` in a child process as an unprivileged user (when the tests run as root, which
// would be allowed to write anywhere); the child's exit code says whether every check held.
#define EXPECT_AS_UNPRIVILEGED_USER(body)                                                          \
    EXPECT_EXIT(                                                                                   \
        {                                                                                          \
            if (geteuid() == 0) {                                                                  \
                const passwd* nobody = getpwnam("nobody");                                         \
                if (!nobody || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3); \
            }                                                                                      \
            _exit((body) ? 0 : 1);                                                                 \
        },                                                                                         \
        ::testing::ExitedWithCode(0), "")

TEST_F(SqliteStoreTest, ReadOnlyStoreKeepsItsValuesForTheRunAndIsNotTouched) {
    {
        auto store = SqliteStore::Open(file_);
        store->SetInt("lvl", 6);
        store->SetString("name", "kept");
    }
    fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Others may list and enter the directory but not write to it, so the unprivileged child can
    // neither create a journal there nor move the file aside.
    fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    const std::string before = ReadBytes(file_);
    const fs::path file = file_;

    // The "fast" style forks at the statement, so the child works on the file prepared above. The
    // "threadsafe" style would start the test program anew and run this test from its beginning.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The outer parentheses keep the commas in the lambda from splitting the macro argument. Exit
    // code 3 means the user could not be changed. The macro sets the group first, because after
    // setuid the process may no longer do so.
    EXPECT_AS_UNPRIVILEGED_USER(([&] {
        LogCapture capture;
        Log::SetConsoleEnabled(false);
        auto store = SqliteStore::Open(file);
        const auto errors = capture.ErrorTexts();
        // Results are gathered in bools, since a failed EXPECT inside the child would not reach
        // the parent; only the exit code does.
        const bool reported = errors.size() == 1 && errors[0].find("in-memory copy") != std::string::npos &&
                              errors[0].find(file.string()) != std::string::npos;
        const bool kept = store->IsInMemory() && store->GetInt("lvl") == 6 && store->GetString("name") == "kept";
        store->SetInt("lvl", 7);
        const bool works = store->GetInt("lvl") == 7;
        return reported && kept && works;
    }()));
    EXPECT_EQ(ReadBytes(file_), before) << "the file is never touched";
    EXPECT_TRUE(DamagedFilesIn(dir_.Path()).empty());
    fs::permissions(dir_.Path(), fs::perms::owner_all);
}

TEST_F(SqliteStoreTest, RowsNoWriteCouldHaveMadeReadAsDefaults) {
    {
        auto store = SqliteStore::Open(file_);
        store->SetInt("ok", 1);
    }
    // Each row breaks one rule: a number beyond 32 bits, text under kind 0, the unknown kind 9,
    // and a blob under kind 1.
    ExecSql(file_,
            "INSERT INTO kv VALUES ('big', 0, 99999999999), ('text int', 0, 'abc'), ('odd kind', 9, 1), "
            "('blob float', 1, x'00')");
    auto store = SqliteStore::Open(file_);
    // The default -1 tells a rejected row from a converted one: 99999999999 cut to 32 bits would
    // be 1215752191, and 'abc' read as a number would be 0.
    EXPECT_EQ(store->GetInt("big", -1), -1);
    EXPECT_EQ(store->GetInt("text int", -1), -1);
    EXPECT_EQ(store->GetInt("odd kind", -1), -1);
    EXPECT_EQ(store->GetFloat("blob float", -1.0f), -1.0f);
    // The four odd rows are left out of the listing as well, not listed with default values.
    ASSERT_EQ(store->AllEntries().size(), 1u);
    EXPECT_EQ(store->AllEntries()[0].key, "ok");
}

// Counts the syncs that SQLite asks of the disk for the files it opens while installed as the
// default file system (every other call goes to the real one).
class SyncCounter {
public:
    SyncCounter() {
        real_ = sqlite3_vfs_find(nullptr);
        // Copying the real table keeps its other functions in use; only the fields set below
        // differ.
        vfs_ = *real_;
        vfs_.zName = "dangle-sync-counter";
        // SQLite allocates this many bytes for each file handle: our File in front and the real
        // file system's own handle directly behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &Open;
        // Open finds its way back through this pointer, so the counter must not be copied or moved
        // once registered, and must outlive every connection opened through it.
        vfs_.pAppData = this;
        // The 1 makes it the default, so the store picks it up without being told its name.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~SyncCounter() { sqlite3_vfs_unregister(&vfs_); }
    int syncs = 0;

private:
    struct File {
        // Must be the first member: SQLite passes a sqlite3_file pointer, and the casts to File
        // rely on both having the same address.
        sqlite3_file base;
        sqlite3_file* real;
        SyncCounter* counter;
    };
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
        auto* self = static_cast<SyncCounter*>(vfs->pAppData);
        auto* file = reinterpret_cast<File*>(f);
        // One File further on begins the space reserved through szOsFile for the real handle.
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        file->counter = self;
        // SQLite closes a handle only when its pMethods is set, so a failed open has to leave it
        // null.
        file->base.pMethods = nullptr;
        // The real file system gets its own sqlite3_vfs and not the copy, whose pAppData now
        // points to the counter.
        const int rc = self->real_->xOpen(self->real_, name, file->real, flags, outFlags);
        if (file->real->pMethods) {
            // The table is shared by all files. That works because the lambdas capture nothing and
            // find the real handle and the counter through the handle they are given.
            self->methods_ = *file->real->pMethods;
            self->methods_.xClose = [](sqlite3_file* x) {
                const int r = Real(x)->pMethods->xClose(Real(x));
                x->pMethods = nullptr;
                return r;
            };
            // Every call must pass the real handle on. The real functions expect their own
            // structure, and given x they would read the fields of File instead.
            self->methods_.xRead = [](sqlite3_file* x, void* b, int n, sqlite3_int64 o) { return Real(x)->pMethods->xRead(Real(x), b, n, o); };
            self->methods_.xWrite = [](sqlite3_file* x, const void* b, int n, sqlite3_int64 o) { return Real(x)->pMethods->xWrite(Real(x), b, n, o); };
            self->methods_.xTruncate = [](sqlite3_file* x, sqlite3_int64 s) { return Real(x)->pMethods->xTruncate(Real(x), s); };
            self->methods_.xSync = [](sqlite3_file* x, int flags) {
                // Counts the request before it is forwarded, for database and journal alike and
                // whatever the result.
                ++reinterpret_cast<File*>(x)->counter->syncs;
                return Real(x)->pMethods->xSync(Real(x), flags);
            };
            self->methods_.xFileSize = [](sqlite3_file* x, sqlite3_int64* s) { return Real(x)->pMethods->xFileSize(Real(x), s); };
            self->methods_.xLock = [](sqlite3_file* x, int l) { return Real(x)->pMethods->xLock(Real(x), l); };
            self->methods_.xUnlock = [](sqlite3_file* x, int l) { return Real(x)->pMethods->xUnlock(Real(x), l); };
            self->methods_.xCheckReservedLock = [](sqlite3_file* x, int* r) { return Real(x)->pMethods->xCheckReservedLock(Real(x), r); };
            self->methods_.xFileControl = [](sqlite3_file* x, int op, void* a) { return Real(x)->pMethods->xFileControl(Real(x), op, a); };
            self->methods_.xSectorSize = [](sqlite3_file* x) { return Real(x)->pMethods->xSectorSize(Real(x)); };
            self->methods_.xDeviceCharacteristics = [](sqlite3_file* x) { return Real(x)->pMethods->xDeviceCharacteristics(Real(x)); };
            // WAL mode keeps its shared index through the four xShm methods, so the store could
            // not use that mode if they were not forwarded.
            self->methods_.xShmMap = [](sqlite3_file* x, int p, int s, int e, void volatile** m) { return Real(x)->pMethods->xShmMap(Real(x), p, s, e, m); };
            self->methods_.xShmLock = [](sqlite3_file* x, int o, int n, int f) { return Real(x)->pMethods->xShmLock(Real(x), o, n, f); };
            self->methods_.xShmBarrier = [](sqlite3_file* x) { Real(x)->pMethods->xShmBarrier(Real(x)); };
            self->methods_.xShmUnmap = [](sqlite3_file* x, int d) { return Real(x)->pMethods->xShmUnmap(Real(x), d); };
            self->methods_.xFetch = [](sqlite3_file* x, sqlite3_int64 o, int n, void** p) { return Real(x)->pMethods->xFetch(Real(x), o, n, p); };
            self->methods_.xUnfetch = [](sqlite3_file* x, sqlite3_int64 o, void* p) { return Real(x)->pMethods->xUnfetch(Real(x), o, p); };
            file->base.pMethods = &self->methods_;
        }
        return rc;
    }
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
};

// A durable store is on the disk before a write returns; a store for one run only (removed with its
// directory) never waits for the disk, yet keeps what it commits in the file.
TEST_F(SqliteStoreTest, OnlyADurableStoreWaitsForTheDisk) {
    struct Case {
        SqliteStore::Durability durability;
        bool syncs;
    };
    for (const Case& c : {Case{SqliteStore::Durability::Full, true}, Case{SqliteStore::Durability::UntilExit, false}}) {
        SCOPED_TRACE(c.syncs ? "Full" : "UntilExit");
        // Each case has its own file, so both measure the creation of a new store.
        const fs::path file = dir_ / (c.syncs ? "full.db" : "until_exit.db");
        SyncCounter counter;
        {
            auto store = SqliteStore::Open(file, c.durability);
            EXPECT_FALSE(store->IsInMemory());
            // Compares two bools: Full needs at least one sync, and UntilExit needs exactly none.
            EXPECT_EQ(counter.syncs > 0, c.syncs) << "creating the store";
            const int created = counter.syncs;
            store->SetInt("lvl", 3);
            // Measured against the count after creation, so the syncs of opening cannot pass for
            // those of the write.
            EXPECT_EQ(counter.syncs > created, c.syncs) << "a write";
            // Comes after the count is checked, because this connection also goes through the
            // counting file system.
            EXPECT_EQ(QueryOne(file, "SELECT value FROM kv WHERE key = 'lvl'"), "3") << "committed to the file";
        }
        EXPECT_EQ(SqliteStore::Open(file)->GetInt("lvl"), 3);
    }
}

TEST(DefaultDataDirectory, FollowsXdgDataHomeThenHome) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Copied because setenv may invalidate the pointers that getenv returned. The pointers
    // themselves serve later only to tell whether a variable was set.
    const std::string savedXdg = xdg ? xdg : "";
    const std::string savedHome = home ? home : "";

    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(DefaultDataDirectory(), fs::path("/data/xdg/dangle"));
    // A relative path must be ignored, so the result comes from HOME, the same as with the
    // variable unset.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(DefaultDataDirectory(), fs::path("/home/player/.local/share/dangle"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultDataDirectory(), fs::path("/home/player/.local/share/dangle"));

    // Needs no else branch: the variable was unset just above, which is already right if it was
    // not set at the start. HOME was only overwritten, so it needs one.
    if (xdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (home) {
        setenv("HOME", savedHome.c_str(), 1);
    } else {
        unsetenv("HOME");
    }
}

}  // namespace
}  // namespace dangle
