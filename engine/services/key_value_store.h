#pragma once
// A persistent store of ints, floats and strings under string keys, with defaults on read.
//
// A key is used with one value type only: reading it as another type than the one stored returns
// the default, and writing another type replaces the stored value and its type.
//
// `SqliteStore` keeps the values in one SQLite file (WAL journal, every write committed at once,
// keys and values always bound as statement parameters). A file that is not a store or is damaged
// is set aside under a new name and a fresh store takes its place; a place that cannot be written
// gives an in-memory store for the run. Both cases write one error line; neither throws.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/service_locator.h"

struct sqlite3;
struct sqlite3_stmt;

namespace dangle {

class KeyValueStore {
public:
    struct Entry {
        enum class Kind { Int, Float, String };
        std::string key;
        Kind kind = Kind::Int;
        int i = 0;
        float f = 0.0f;
        std::string s;

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    virtual ~KeyValueStore() = default;

    virtual bool HasKey(const std::string& key) = 0;
    virtual int GetInt(const std::string& key, int def = 0) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual float GetFloat(const std::string& key, float def = 0.0f) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual std::string GetString(const std::string& key, const std::string& def = "") = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    // Every entry, sorted by key (byte order).
    virtual std::vector<Entry> AllEntries() = 0;
};

template <>
struct ServiceDefault<KeyValueStore> {
    static KeyValueStore& Get();
};

class MemoryStore : public KeyValueStore {
public:
    bool HasKey(const std::string& key) override;
    int GetInt(const std::string& key, int def = 0) override;
    void SetInt(const std::string& key, int value) override;
    float GetFloat(const std::string& key, float def = 0.0f) override;
    void SetFloat(const std::string& key, float value) override;
    std::string GetString(const std::string& key, const std::string& def = "") override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    std::vector<Entry> AllEntries() override;

private:
    std::map<std::string, Entry> entries_;
};

class SqliteStore : public KeyValueStore {
public:
    // How long a write must survive. Full: every commit is on the disk before it returns (a power
    // cut loses nothing committed). UntilExit: for a store that is removed when the program ends
    // (a headless run in a temporary directory): commits reach the file, and survive the program
    // crashing, but nothing waits for the disk.
    enum class Durability { Full, UntilExit };

    // Opens (or creates) the store at `file`, creating its directory. Never throws: see the top of
    // this file for what happens with a damaged file or a place that cannot be written.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file, Durability durability = Durability::Full);

    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // The file asked for (also when the store fell back to memory).
    const std::filesystem::path& Path() const { return path_; }
    // True when the values live in memory only and will not survive the run.
    bool IsInMemory() const { return inMemory_; }
    // The line said at opening when the file could not be used as it was (damaged and set aside,
    // or not writable and so in memory); empty otherwise.
    const std::string& OpenProblem() const { return openProblem_; }

    // A store created by this opening (the file was missing, empty or set aside) may take its
    // first values in one commit: writes between BeginSetUp and FinishSetUp (or the end of the
    // store) are committed together. On a store that held values already, or after FinishSetUp,
    // BeginSetUp does nothing: every write is committed when it is made.
    void BeginSetUp();
    void FinishSetUp();

    // Called with the error line whenever an operation fails after a run of successes (a write
    // that found the file locked by another program for the busy timeout and its retries, a
    // full disk, ...), for the program to show.
    void SetFailureListener(std::function<void(const std::string&)> listener) { onFailure_ = std::move(listener); }
    // Where a damaged file found at opening was moved to; empty when nothing was set aside.
    const std::filesystem::path& SetAsidePath() const { return setAside_; }

    bool HasKey(const std::string& key) override;
    int GetInt(const std::string& key, int def = 0) override;
    void SetInt(const std::string& key, int value) override;
    float GetFloat(const std::string& key, float def = 0.0f) override;
    void SetFloat(const std::string& key, float value) override;
    std::string GetString(const std::string& key, const std::string& def = "") override;
    void SetString(const std::string& key, const std::string& value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    std::vector<Entry> AllEntries() override;

private:
    struct Statements;
    struct Row;
    SqliteStore(std::filesystem::path path, sqlite3* db, bool inMemory, std::filesystem::path setAside);

    Row Read(const std::string& key);
    // Runs the prepared upsert whose value (parameter 3) the caller has bound.
    void Put(const std::string& key, int kind);
    // Writes one error line when an operation fails after a run of successes (so a store that
    // keeps failing does not flood the log), and stays quiet until an operation succeeds again.
    void Failed(const std::string& what, const std::string& key);
    void Succeeded() { failing_ = false; }

    std::filesystem::path path_;
    sqlite3* db_;
    bool inMemory_;
    std::filesystem::path setAside_;
    std::unique_ptr<Statements> st_;
    bool failing_ = false;
    std::string openProblem_;
    bool fresh_ = false;
    bool inSetUp_ = false;
    std::function<void(const std::string&)> onFailure_;
};

// The user's data directory: $XDG_DATA_HOME/dangle, else ~/.local/share/dangle.
std::filesystem::path DefaultDataDirectory();

}  // namespace dangle
