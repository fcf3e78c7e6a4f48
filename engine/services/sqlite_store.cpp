// The SQLite-backed key-value store.
//
// One table, created on first use:
//   kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)
// with kind 0 for an int (value INTEGER), 1 for a float (value REAL; SQLite keeps a NaN as NULL)
// and 2 for a string (value TEXT, read back by its byte length so any bytes survive).
//
// The connection stays in autocommit mode: each write is one statement and is committed when the
// statement finishes, and every statement is reset right after use so that no read transaction
// stays open either. The one exception is the set-up of a store this opening created: its table is
// made in one commit, and the values written between BeginSetUp and FinishSetUp in one more (a
// crash then loses only values the next start writes again). A write that finds the file locked
// by another program waits the busy timeout, is tried again, and when it is lost says so once (to
// the log and to the failure listener). Keys and values only ever reach SQLite as bound parameters.
//
// Opening checks, before the store is trusted: the file is an SQLite database, `PRAGMA
// integrity_check` says "ok" (a quick check misses rows lost from the key index), and the table `kv` has the columns above (or the file holds no table
// at all, being new). A file that fails any of these is damaged: it is renamed, together with its
// -wal and -shm companions, to "<name>.damaged-<UTC time>[-n]" (never over an existing file), and
// a fresh store is created in its place. Errors that say nothing about the file's content (the
// file or its directory cannot be written, another process holds a lock) never move the file: the
// store falls back to memory for the run, with a copy of the values when the file can still be
// read.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <utility>

#include "engine/services/key_value_store.h"
#include "engine/services/log.h"

namespace dangle {

namespace fs = std::filesystem;

namespace {

constexpr int KIND_INT = 0;
constexpr int KIND_FLOAT = 1;
constexpr int KIND_STRING = 2;
// A write that finds the file locked by another program waits this long, and is tried this many
// times more, before it is given up (and said).
constexpr int BUSY_TIMEOUT_MS = 1000;
constexpr int BUSY_RETRIES = 2;
constexpr const char* CREATE_TABLE =
    "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)";

// Owns a prepared statement.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)), rc_(other.rc_) {}
    Statement& operator=(Statement&& other) noexcept {
        if (this != &other) {
            sqlite3_finalize(stmt_);
            stmt_ = std::exchange(other.stmt_, nullptr);
            rc_ = other.rc_;
        }
        return *this;
    }
    ~Statement() { sqlite3_finalize(stmt_); }

    sqlite3_stmt* get() const { return stmt_; }
    int PrepareResult() const { return rc_; }
    bool Ok() const { return stmt_ != nullptr && rc_ == SQLITE_OK; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_ = SQLITE_MISUSE;
};

// Resets a statement and clears its parameters when the scope ends, whatever way it ends.
class ResetOnExit {
public:
    explicit ResetOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~ResetOnExit() {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

private:
    sqlite3_stmt* stmt_;
};

int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string ColumnBytes(sqlite3_stmt* stmt, int column) {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    return data && size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Message(sqlite3* db, int rc) {
    if (db) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

enum class OpenStatus { Ok, Damaged, Unavailable };

struct OpenResult {
    OpenStatus status = OpenStatus::Unavailable;
    sqlite3* db = nullptr;  // set only when Ok
    std::string reason;
    bool fresh = false;     // Ok, and the file held no store yet
};

void Close(sqlite3*& db) {
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

OpenResult Fail(sqlite3*& db, int rc, std::string reason) {
    Close(db);
    return OpenResult{IsDamage(rc) ? OpenStatus::Damaged : OpenStatus::Unavailable, nullptr, std::move(reason)};
}

OpenResult Damaged(sqlite3*& db, std::string reason) {
    Close(db);
    return OpenResult{OpenStatus::Damaged, nullptr, std::move(reason)};
}

// Runs `sql`, which returns no rows or only rows the caller does not need.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Checks that an opened database is a healthy store or an empty database. Returns the failure, or
// nothing when the database may be used; on failure the connection is closed.
std::optional<OpenResult> Check(sqlite3*& db, bool* fresh = nullptr) {
    // Reading the schema is the first access to the file: garbage fails here with SQLITE_NOTADB.
    {
        Statement schema(db, "SELECT count(*) FROM sqlite_schema");
        if (!schema.Ok()) return Fail(db, schema.PrepareResult(), Message(db, schema.PrepareResult()));
        const int rc = sqlite3_step(schema.get());
        if (rc != SQLITE_ROW) return Fail(db, rc, Message(db, rc));
    }
    {
        // The full check: a quick check passes a key index that has lost rows (a file cut short by
        // a byte), and the next write would then add a second row for the same key.
        Statement check(db, "PRAGMA integrity_check(1)");
        if (!check.Ok()) return Fail(db, check.PrepareResult(), Message(db, check.PrepareResult()));
        const int rc = sqlite3_step(check.get());
        if (rc != SQLITE_ROW) return Fail(db, rc, Message(db, rc));
        const std::string first = ColumnBytes(check.get(), 0);
        if (first != "ok") return Damaged(db, "integrity check failed: " + first);
    }
    Statement columns(db, "SELECT name FROM pragma_table_info('kv') ORDER BY cid");
    if (!columns.Ok()) return Fail(db, columns.PrepareResult(), Message(db, columns.PrepareResult()));
    std::string names;
    int rc;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        if (!names.empty()) names += ", ";
        names += ColumnBytes(columns.get(), 0);
    }
    if (rc != SQLITE_DONE) return Fail(db, rc, Message(db, rc));
    if (names == "key, kind, value") return std::nullopt;
    if (!names.empty()) {
        return Damaged(db, "its key-value table has the wrong columns (" + names + " instead of key, kind, value)");
    }
    Statement tables(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'");
    if (!tables.Ok()) return Fail(db, tables.PrepareResult(), Message(db, tables.PrepareResult()));
    rc = sqlite3_step(tables.get());
    if (rc == SQLITE_ROW) {
        return Damaged(db, "it is a database without the key-value table (it holds table \"" +
                               ColumnBytes(tables.get(), 0) + "\")");
    }
    if (rc != SQLITE_DONE) return Fail(db, rc, Message(db, rc));
    if (fresh) *fresh = true;
    return std::nullopt;  // a new, empty database
}

// Checks an opened file and sets it up as the store. On any failure the connection is closed.
OpenResult Prepare(sqlite3* db, SqliteStore::Durability durability) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    bool fresh = false;
    if (auto failure = Check(db, &fresh)) return std::move(*failure);

    // A read-only file passes every check above; it cannot serve as the store.
    if (sqlite3_db_readonly(db, "main") == 1) {
        Close(db);
        return OpenResult{OpenStatus::Unavailable, nullptr, "the file is read-only"};
    }
    // A store thrown away with its directory waits for no disk: set before the journal mode, whose
    // switch is the first write of a new file.
    if (durability == SqliteStore::Durability::UntilExit)
        if (int rc = Exec(db, "PRAGMA synchronous = OFF"); rc != SQLITE_OK) return Fail(db, rc, Message(db, rc));
    {
        Statement mode(db, "PRAGMA journal_mode = WAL");
        if (!mode.Ok()) return Fail(db, mode.PrepareResult(), Message(db, mode.PrepareResult()));
        const int rc = sqlite3_step(mode.get());
        if (rc != SQLITE_ROW) return Fail(db, rc, Message(db, rc));
        const std::string journal = ColumnBytes(mode.get(), 0);
        if (journal != "wal") {
            Close(db);
            return OpenResult{OpenStatus::Unavailable, nullptr,
                              "the write-ahead journal is not available (journal mode " + journal + ")"};
        }
    }
    if (durability == SqliteStore::Durability::Full)
        if (int rc = Exec(db, "PRAGMA synchronous = FULL"); rc != SQLITE_OK) return Fail(db, rc, Message(db, rc));
    // Taking the write lock proves that writes will work (the journal can be created); the table
    // of a new store is made in the same, single commit.
    if (int rc = Exec(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) return Fail(db, rc, Message(db, rc));
    if (int rc = Exec(db, CREATE_TABLE); rc != SQLITE_OK) {
        const std::string reason = Message(db, rc);
        Exec(db, "ROLLBACK");
        return Fail(db, rc, reason);
    }
    if (int rc = Exec(db, "COMMIT"); rc != SQLITE_OK) {
        const std::string reason = Message(db, rc);
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        return Fail(db, rc, reason);
    }
    return OpenResult{OpenStatus::Ok, db, {}, fresh};
}

// A non-empty file that does not start with the SQLite header is judged before SQLite opens it:
// SQLite would otherwise treat a journal lying beside it as its own and delete it on closing.
bool HasForeignHeader(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) == 0 || ec) return false;
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return false;  // unreadable: SQLite reports it as what it is
    char header[16] = {};
    const size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    return n != sizeof header || std::memcmp(header, "SQLite format 3", sizeof header) != 0;
}

OpenResult TryOpen(const fs::path& file, SqliteStore::Durability durability) {
    if (HasForeignHeader(file)) return OpenResult{OpenStatus::Damaged, nullptr, "file is not a database"};
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string reason = Message(db, rc);
        return Fail(db, rc, std::move(reason));
    }
    return Prepare(db, durability);
}

sqlite3* OpenEmptyMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
        Exec(db, CREATE_TABLE) != SQLITE_OK) {
        Close(db);
    }
    return db;
}

// "file:" URI of a path, every byte that is not plainly safe percent-encoded.
std::string FileUri(const fs::path& file, const char* query) {
    static const char* HEX = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += HEX[c >> 4];
            uri += HEX[c & 15];
        }
    }
    return uri + query;
}

// Opens `file` for reading only, in a state that passes the store checks; null otherwise.
sqlite3* OpenForReading(const fs::path& file) {
    // A WAL database in a directory that cannot be written is readable only as immutable (its
    // shared-memory index cannot be created); nothing can be writing it then anyway.
    for (const char* query : {"", "?immutable=1"}) {
        sqlite3* db = nullptr;
        const std::string uri = FileUri(file, query);
        if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            Close(db);
            continue;
        }
        sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
        if (!Check(db)) return db;  // Check closes the connection on failure
    }
    return nullptr;
}

// An in-memory store holding a copy of what `file` holds, so that a run that cannot save still
// starts from the saved values. Null when the file cannot be read or is not a healthy store.
sqlite3* OpenMemoryCopy(const fs::path& file) {
    sqlite3* source = OpenForReading(file);
    if (!source) return nullptr;
    sqlite3* db = nullptr;
    bool copied = false;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
        if (sqlite3_backup* backup = sqlite3_backup_init(db, "main", source, "main")) {
            copied = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
            copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
        }
    }
    Close(source);
    if (!copied || Exec(db, CREATE_TABLE) != SQLITE_OK) Close(db);
    return db;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%SZ", &tm);
    return buf;
}

fs::path WithSuffix(const fs::path& file, const std::string& suffix) {
    fs::path out = file;
    out += suffix;
    return out;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// Renames a damaged file (and its journal companions) out of the way. Returns the new name, or
// an empty path with `error` set when the main file could not be moved.
fs::path SetAside(const fs::path& file, std::string& error) {
    std::string suffix = ".damaged-";
    suffix += UtcStamp();
    const fs::path base = WithSuffix(file, suffix);
    fs::path target = base;
    for (int n = 2; Exists(target) || Exists(WithSuffix(target, "-wal")) || Exists(WithSuffix(target, "-shm")); ++n) {
        std::string count = "-";
        count += std::to_string(n);
        target = WithSuffix(base, count);
    }
    std::error_code ec;
    fs::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    // A journal left behind would be replayed into the fresh store; it goes with its file.
    for (const char* companion : {"-wal", "-shm"}) {
        const fs::path from = WithSuffix(file, companion);
        if (!Exists(from)) continue;
        fs::rename(from, WithSuffix(target, companion), ec);
        if (ec) {
            error = "moved the file but not its journal " + from.string() + ": " + ec.message();
            return target;
        }
    }
    return target;
}

// Reads the kind and value columns (`first` and `first` + 1) of the current row into `entry`;
// false for a row that no write of this store could have made.
bool Decode(sqlite3_stmt* stmt, int first, KeyValueStore::Entry& entry) {
    using Kind = KeyValueStore::Entry::Kind;
    const int kind = sqlite3_column_int(stmt, first);
    const int type = sqlite3_column_type(stmt, first + 1);
    switch (kind) {
    case KIND_INT: {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, first + 1);
        if (type != SQLITE_INTEGER || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            return false;
        }
        entry.kind = Kind::Int;
        entry.i = static_cast<int>(v);
        return true;
    }
    case KIND_FLOAT:
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER && type != SQLITE_NULL) return false;
        entry.kind = Kind::Float;
        entry.f = type == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                      : static_cast<float>(sqlite3_column_double(stmt, first + 1));
        return true;
    case KIND_STRING:
        if (type != SQLITE_TEXT && type != SQLITE_BLOB) return false;
        entry.kind = Kind::String;
        entry.s = ColumnBytes(stmt, first + 1);
        return true;
    default: return false;
    }
}

const char* KindName(int kind) {
    switch (kind) {
    case KIND_INT: return "int";
    case KIND_FLOAT: return "float";
    default: return "string";
    }
}

}  // namespace

struct SqliteStore::Statements {
    Statement get;
    Statement put;
    Statement del;
    Statement delAll;
    Statement all;
};

struct SqliteStore::Row {
    bool found = false;  // the key has a row
    bool valid = false;  // and the row could be decoded into `entry`
    Entry entry;
};

std::unique_ptr<SqliteStore> SqliteStore::Open(const fs::path& file, Durability durability) {
    const std::string where = file.string();
    const std::string nothingSaved = ", nothing will be saved this run";
    // Says the line in the log and keeps it for the caller to show.
    auto said = [](std::unique_ptr<SqliteStore> store, const std::string& line) {
        Log::Error(line);
        store->openProblem_ = line;
        return store;
    };
    auto memory = [&](const std::string& line) {
        return said(std::unique_ptr<SqliteStore>(new SqliteStore(file, OpenEmptyMemory(), true, {})),
                    line + "; using an in-memory store" + nothingSaved);
    };

    std::error_code ec;
    const fs::path dir = file.parent_path();
    if (!dir.empty()) {
        fs::create_directories(dir, ec);
        if (ec) {
            return memory("Key-value store " + where + ": cannot create directory " + dir.string() + " (" +
                          ec.message() + ")");
        }
    }

    // A file of 0 bytes is a store whose values are all gone (cut short, or never written out).
    bool emptyFile = false;
    {
        std::error_code sizeEc;
        emptyFile = fs::is_regular_file(file, sizeEc) && fs::file_size(file, sizeEc) == 0 && !sizeEc;
    }
    OpenResult opened = TryOpen(file, durability);
    if (opened.status == OpenStatus::Ok) {
        std::unique_ptr<SqliteStore> store(new SqliteStore(file, opened.db, false, {}));
        store->fresh_ = opened.fresh;
        if (emptyFile)
            return said(std::move(store), "Key-value store " + where +
                                              " was an empty file (0 bytes): no saved values; started a fresh store");
        return store;
    }
    if (opened.status == OpenStatus::Unavailable) {
        const std::string line = "Key-value store " + where + " cannot be opened for writing (" + opened.reason + ")";
        if (sqlite3* copy = Exists(file) ? OpenMemoryCopy(file) : nullptr) {
            return said(std::unique_ptr<SqliteStore>(new SqliteStore(file, copy, true, {})),
                        line + "; using an in-memory copy of its values" + nothingSaved);
        }
        return memory(line);
    }

    std::string moveError;
    const fs::path target = SetAside(file, moveError);
    if (target.empty()) {
        return memory("Key-value store " + where + " is damaged (" + opened.reason + ") and could not be moved aside (" +
                      moveError + ")");
    }
    if (!moveError.empty()) {
        return memory("Key-value store " + where + " is damaged (" + opened.reason + "); moved it to " + target.string() +
                      " but " + moveError);
    }
    OpenResult fresh = TryOpen(file, durability);
    if (fresh.status != OpenStatus::Ok) {
        return memory("Key-value store " + where + " is damaged (" + opened.reason + "); moved it to " + target.string() +
                      " but a fresh store could not be created (" + fresh.reason + ")");
    }
    std::unique_ptr<SqliteStore> replaced(new SqliteStore(file, fresh.db, false, target));
    replaced->fresh_ = true;
    return said(std::move(replaced),
                "Key-value store " + where + " is damaged (" + opened.reason + "); moved it to " + target.string() +
                    " and started a fresh store");
}

SqliteStore::SqliteStore(fs::path path, sqlite3* db, bool inMemory, fs::path setAside)
    : path_(std::move(path)), db_(db), inMemory_(inMemory), setAside_(std::move(setAside)), st_(new Statements) {
    if (!db_) return;
    st_->get = Statement(db_, "SELECT kind, value FROM kv WHERE key = ?1");
    st_->put = Statement(db_,
                         "INSERT INTO kv (key, kind, value) VALUES (?1, ?2, ?3) "
                         "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    st_->del = Statement(db_, "DELETE FROM kv WHERE key = ?1");
    st_->delAll = Statement(db_, "DELETE FROM kv");
    st_->all = Statement(db_, "SELECT key, kind, value FROM kv");
}

SqliteStore::~SqliteStore() {
    FinishSetUp();
    st_.reset();  // statements before the connection
    Close(db_);
}

void SqliteStore::Failed(const std::string& what, const std::string& key) {
    if (failing_) return;
    failing_ = true;
    const std::string reason = db_ ? sqlite3_errmsg(db_) : "the store could not be opened";
    const std::string line =
        "Key-value store " + path_.string() + ": could not " + what + " \"" + key + "\" (" + reason + ")";
    Log::Error(line);
    if (onFailure_) onFailure_(line);
}

SqliteStore::Row SqliteStore::Read(const std::string& key) {
    Row row;
    sqlite3_stmt* stmt = st_->get.get();
    if (!stmt) {
        Failed("read", key);
        return row;
    }
    ResetOnExit reset(stmt);
    if (BindText(stmt, 1, key) != SQLITE_OK) {
        Failed("read", key);
        return row;
    }
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
        Succeeded();
        return row;
    }
    if (rc != SQLITE_ROW) {
        Failed("read", key);
        return row;
    }
    Succeeded();
    row.found = true;
    row.entry.key = key;
    row.valid = Decode(stmt, 0, row.entry);
    return row;
}

void SqliteStore::Put(const std::string& key, int kind) {
    sqlite3_stmt* stmt = st_->put.get();
    ResetOnExit reset(stmt);
    if (BindText(stmt, 1, key) != SQLITE_OK || sqlite3_bind_int(stmt, 2, kind) != SQLITE_OK) {
        Failed(std::string("write the ") + KindName(kind) + " under", key);
        return;
    }
    int rc = sqlite3_step(stmt);
    for (int retry = 0; (rc & 0xff) == SQLITE_BUSY && retry < BUSY_RETRIES; ++retry) {
        sqlite3_reset(stmt);  // keeps the bindings
        rc = sqlite3_step(stmt);
    }
    if (rc != SQLITE_DONE) {
        Failed(std::string("write the ") + KindName(kind) + " under", key);
        return;
    }
    Succeeded();
}

void SqliteStore::BeginSetUp() {
    if (!fresh_ || inSetUp_ || !db_ || inMemory_) return;
    fresh_ = false;
    inSetUp_ = Exec(db_, "BEGIN IMMEDIATE") == SQLITE_OK;
}

void SqliteStore::FinishSetUp() {
    if (!inSetUp_) return;
    inSetUp_ = false;
    if (Exec(db_, "COMMIT") != SQLITE_OK) {
        Failed("commit the new store's first values", "every key");
        if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
    }
}

bool SqliteStore::HasKey(const std::string& key) { return Read(key).found; }

int SqliteStore::GetInt(const std::string& key, int def) {
    const Row row = Read(key);
    return row.valid && row.entry.kind == Entry::Kind::Int ? row.entry.i : def;
}

float SqliteStore::GetFloat(const std::string& key, float def) {
    const Row row = Read(key);
    return row.valid && row.entry.kind == Entry::Kind::Float ? row.entry.f : def;
}

std::string SqliteStore::GetString(const std::string& key, const std::string& def) {
    Row row = Read(key);
    return row.valid && row.entry.kind == Entry::Kind::String ? std::move(row.entry.s) : def;
}

void SqliteStore::SetInt(const std::string& key, int value) {
    sqlite3_stmt* stmt = st_->put.get();
    if (!stmt || sqlite3_bind_int(stmt, 3, value) != SQLITE_OK) {
        if (stmt) sqlite3_clear_bindings(stmt);
        Failed("write the int under", key);
        return;
    }
    Put(key, KIND_INT);
}

void SqliteStore::SetFloat(const std::string& key, float value) {
    sqlite3_stmt* stmt = st_->put.get();
    if (!stmt || sqlite3_bind_double(stmt, 3, static_cast<double>(value)) != SQLITE_OK) {
        if (stmt) sqlite3_clear_bindings(stmt);
        Failed("write the float under", key);
        return;
    }
    Put(key, KIND_FLOAT);
}

void SqliteStore::SetString(const std::string& key, const std::string& value) {
    sqlite3_stmt* stmt = st_->put.get();
    if (!stmt || BindText(stmt, 3, value) != SQLITE_OK) {
        if (stmt) sqlite3_clear_bindings(stmt);
        Failed("write the string under", key);
        return;
    }
    Put(key, KIND_STRING);
}

void SqliteStore::DeleteKey(const std::string& key) {
    sqlite3_stmt* stmt = st_->del.get();
    if (!stmt) {
        Failed("delete", key);
        return;
    }
    ResetOnExit reset(stmt);
    if (BindText(stmt, 1, key) != SQLITE_OK || sqlite3_step(stmt) != SQLITE_DONE) {
        Failed("delete", key);
        return;
    }
    Succeeded();
}

void SqliteStore::DeleteAll() {
    sqlite3_stmt* stmt = st_->delAll.get();
    if (!stmt) {
        Failed("delete", "every key");
        return;
    }
    ResetOnExit reset(stmt);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
        Failed("delete", "every key");
        return;
    }
    Succeeded();
}

std::vector<KeyValueStore::Entry> SqliteStore::AllEntries() {
    std::vector<Entry> all;
    sqlite3_stmt* stmt = st_->all.get();
    if (!stmt) {
        Failed("list", "every key");
        return all;
    }
    ResetOnExit reset(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        Entry entry;
        entry.key = ColumnBytes(stmt, 0);
        if (Decode(stmt, 1, entry)) all.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) {
        Failed("list", "every key");
        all.clear();
        return all;
    }
    Succeeded();
    std::sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    return all;
}

}  // namespace dangle
