#include "platform/desktop/SqlitePrefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/services/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "save.db";
// Long enough to sit out another running copy's write, short enough not to look hung.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kRetryPauseMs = 10;

constexpr int kTagInt = 1;
constexpr int kTagFloat = 2;
constexpr int kTagText = 3;

constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)";
constexpr const char* kSelectSql = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
// How many schema objects the file has, and whether one of them is the prefs table. SQLite's own
// objects (sqlite_autoindex_..., sqlite_sequence) do not count.
constexpr const char* kSchemaSummarySql =
    "SELECT count(*), coalesce(sum(type = 'table' AND name = 'prefs' COLLATE NOCASE), 0) "
    "FROM sqlite_schema WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!'";
// The layout kCreateSql makes: column names in order, and which of them is the primary key.
constexpr std::string_view kExpectedColumns = "key, type, value";
constexpr std::string_view kExpectedKeys = "100";

enum class Outcome { kReady, kUnusable, kFailed };

struct Attempt {
    Outcome outcome = Outcome::kFailed;
    std::string reason;
    bool busy = false;  // another connection held a lock
};

// A connection while it is being checked. One that does not become a store is closed without a
// checkpoint, so a damaged file and its WAL stay exactly as they were, to be moved aside together.
struct Handles {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;

    Handles() = default;
    Handles(const Handles&) = delete;
    Handles& operator=(const Handles&) = delete;
    ~Handles() { Reset(); }

    void Reset() {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        if (db != nullptr) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
            sqlite3_close_v2(db);
        }
        db = nullptr;
        select = nullptr;
        upsert = nullptr;
    }
};

// Only damage is grounds for moving a file aside; a lock, a full disk or a permission problem
// says nothing about the save itself.
Attempt Judge(sqlite3* db, int rc) {
    const int primary = rc & 0xff;
    std::string reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) {
        return {Outcome::kUnusable, std::move(reason)};
    }
    return {Outcome::kFailed, std::move(reason),
            primary == SQLITE_BUSY || primary == SQLITE_LOCKED};
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Runs sql and calls onRow for each result row. Returns SQLITE_OK or the failing code.
template <typename OnRow> int Query(sqlite3* db, const char* sql, OnRow onRow) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            onRow(stmt);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
            break;
        }
    }
    sqlite3_finalize(stmt);
    return rc;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (text == nullptr) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

// Integrity reports span lines; the error log wants one.
std::string OneLine(std::string text) {
    constexpr std::size_t kMaxLength = 200;
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    if (text.size() > kMaxLength) text.replace(kMaxLength, std::string::npos, "...");
    return text;
}

// Checks a connection's file without writing to it, then readies it for use.
Attempt Prepare(Handles& handles) {
    sqlite3* db = handles.db;
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    std::string check;
    int rc = Query(db, "PRAGMA quick_check", [&](sqlite3_stmt* stmt) {
        if (check.empty()) check = ColumnText(stmt, 0);
    });
    if (rc != SQLITE_OK) return Judge(db, rc);
    if (check != "ok") return {Outcome::kUnusable, "failed its integrity check: " + OneLine(check)};

    int objects = 0;
    int prefsTables = 0;
    rc = Query(db, kSchemaSummarySql, [&](sqlite3_stmt* stmt) {
        objects = sqlite3_column_int(stmt, 0);
        prefsTables = sqlite3_column_int(stmt, 1);
    });
    if (rc != SQLITE_OK) return Judge(db, rc);
    if (objects > 0 && prefsTables == 0) {
        return {Outcome::kUnusable, "it holds other tables but no prefs table"};
    }
    if (prefsTables > 0) {
        std::string columns;
        std::string keys;
        rc = Query(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid",
                   [&](sqlite3_stmt* stmt) {
                       if (!columns.empty()) columns += ", ";
                       columns += ColumnText(stmt, 0);
                       keys += ColumnText(stmt, 1);
                   });
        if (rc != SQLITE_OK) return Judge(db, rc);
        if (columns != kExpectedColumns || keys != kExpectedKeys) {
            return {Outcome::kUnusable, "its prefs table has columns " + columns +
                                            " instead of key (primary), type, value"};
        }
    }

    // WAL lets a second running copy read while this one writes; FULL syncs the WAL on every
    // commit, which is what makes a returned Set durable.
    std::string mode;
    rc = Query(db, "PRAGMA journal_mode=WAL",
               [&](sqlite3_stmt* stmt) { mode = ColumnText(stmt, 0); });
    if (rc != SQLITE_OK) return Judge(db, rc);
    if (mode != "wal") Log::Info("Save store: WAL is unavailable, using journal mode " + mode);
    rc = Exec(db, "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK && objects == 0) rc = Exec(db, kCreateSql);
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v3(db, kSelectSql, -1, SQLITE_PREPARE_PERSISTENT, &handles.select,
                                nullptr);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_prepare_v3(db, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &handles.upsert,
                                nullptr);
    }
    if (rc != SQLITE_OK) return Judge(db, rc);
    return {Outcome::kReady, {}};
}

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

std::optional<FileId> IdOf(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

Attempt Connect(const fs::path& file, Handles& handles, std::optional<FileId>* id) {
    const int rc = sqlite3_open_v2(file.c_str(), &handles.db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    *id = IdOf(file);
    if (rc != SQLITE_OK) return Judge(handles.db, rc);
    return Prepare(handles);
}

// Most waits for another running copy happen in SQLite's busy handler, but a few steps fail at
// once instead (two copies switching a brand-new file to WAL together), so the whole setup is
// retried until the same timeout has passed.
Attempt ConnectWaiting(const fs::path& file, Handles& handles, std::optional<FileId>* id) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        Attempt attempt = Connect(file, handles, id);
        if (!attempt.busy || std::chrono::steady_clock::now() >= deadline) return attempt;
        handles.Reset();
        sqlite3_sleep(kRetryPauseMs);
    }
}

// A directory entry is only durable once its parent directory is synced.
void SyncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool MakeDirectory(const fs::path& directory, std::string* problem) {
    std::error_code ec;
    std::vector<fs::path> missing;
    for (fs::path p = directory; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    fs::create_directories(directory, ec);
    if (ec) {
        *problem = ec.message();
        return false;
    }
    for (const fs::path& created : missing) SyncDirectory(created.parent_path());
    return true;
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

fs::path WithSuffix(fs::path path, std::string_view suffix) {
    path += suffix;
    return path;
}

constexpr std::array<std::string_view, 3> kCompanions = {"-wal", "-shm", "-journal"};

// Renames file and its companions to a name no earlier move has taken; never deletes anything.
bool MoveAside(const fs::path& file, fs::path* aside, std::string* problem) {
    const std::string stamp = TimeStamp();
    std::error_code ec;
    for (int n = 1;; ++n) {
        fs::path candidate = WithSuffix(file, ".corrupt-" + stamp);
        if (n > 1) candidate += "-" + std::to_string(n);
        bool taken = fs::exists(candidate, ec);
        for (std::string_view companion : kCompanions) {
            taken = taken || fs::exists(WithSuffix(candidate, companion), ec);
        }
        if (!taken) {
            *aside = std::move(candidate);
            break;
        }
    }
    // The main file goes first: a companion left behind by an interrupted move is harmless
    // beside a fresh file, while a main file left without its WAL would silently lose data.
    fs::rename(file, *aside, ec);
    if (ec) {
        *problem = ec.message();
        return false;
    }
    for (std::string_view companion : kCompanions) {
        const fs::path from = WithSuffix(file, companion);
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, WithSuffix(*aside, companion), ec);
        if (ec) {
            *problem = "moved the file but not " + from.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // An empty view may have no data pointer, and a null pointer would bind SQL NULL.
    const char* data = text.empty() ? "" : text.data();
    return sqlite3_bind_text64(stmt, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Leaves a kept statement ready for its next use and drops the borrowed key and value text.
class StatementReset {
public:
    explicit StatementReset(sqlite3_stmt* stmt) : stmt_(stmt) {}
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;
    ~StatementReset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

private:
    sqlite3_stmt* stmt_;
};

}  // namespace

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const std::filesystem::path& directory,
                                               std::string* error) {
    auto fail = [error](std::string message) {
        if (error != nullptr) *error = std::move(message);
        return std::unique_ptr<SqlitePrefs>();
    };

    std::string problem;
    if (!MakeDirectory(directory, &problem)) {
        return fail("Could not create the save folder " + directory.string() + ": " + problem);
    }
    const fs::path file = directory / kFileName;
    Handles handles;
    std::optional<FileId> judgedId;
    Attempt attempt = ConnectWaiting(file, handles, &judgedId);
    if (attempt.outcome == Outcome::kUnusable) {
        handles.Reset();
        // Another copy starting at the same moment may already have moved the file and begun a
        // fresh one; that fresh file must not be moved too.
        if (judgedId.has_value() && IdOf(file) == judgedId) {
            fs::path aside;
            if (!MoveAside(file, &aside, &problem)) {
                return fail("The save file " + file.string() + " is unusable (" + attempt.reason +
                            ") and could not be moved aside: " + problem);
            }
            Log::Error("The save file " + file.string() + " was unusable (" + attempt.reason +
                       "); moved it to " + aside.string() + " and started a fresh one");
        }
        attempt = ConnectWaiting(file, handles, &judgedId);
    }
    if (attempt.outcome != Outcome::kReady) {
        return fail("Could not open the save file " + file.string() + ": " + attempt.reason);
    }
    std::unique_ptr<SqlitePrefs> store(
        new SqlitePrefs(file, handles.db, handles.select, handles.upsert));
    handles.db = nullptr;
    handles.select = nullptr;
    handles.upsert = nullptr;
    return store;
}

SqlitePrefs::SqlitePrefs(std::filesystem::path file, sqlite3* db, sqlite3_stmt* select,
                         sqlite3_stmt* upsert)
    : file_(std::move(file)), db_(db), select_(select), upsert_(upsert) {}

SqlitePrefs::~SqlitePrefs() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_close_v2(db_);
}

void SqlitePrefs::LogFailure(std::string_view action, std::string_view key) const {
    std::string line = "Could not ";
    line += action;
    line += " \"";
    line += key;
    line += "\" in " + file_.string() + ": " + sqlite3_errmsg(db_);
    Log::Error(line);
}

template <typename T, typename Extract>
std::optional<T> SqlitePrefs::Get(std::string_view key, int tag, Extract extract) {
    StatementReset reset(select_);
    int rc = BindText(select_, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(select_);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        LogFailure("read", key);
        return std::nullopt;
    }
    if (sqlite3_column_int(select_, 0) != tag) return std::nullopt;
    return extract(select_);
}

template <typename Bind> void SqlitePrefs::Set(std::string_view key, int tag, Bind bindValue) {
    StatementReset reset(upsert_);
    int rc = BindText(upsert_, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 2, tag);
    if (rc == SQLITE_OK) rc = bindValue(upsert_);
    if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE) LogFailure("save", key);
}

// A value whose stored form does not fit its tag (an edited file) reads as absent.
std::optional<std::int32_t> SqlitePrefs::GetInt(std::string_view key) {
    return Get<std::int32_t>(key, kTagInt, [](sqlite3_stmt* stmt) -> std::optional<std::int32_t> {
        if (sqlite3_column_type(stmt, 1) != SQLITE_INTEGER) return std::nullopt;
        const sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(value);
    });
}

std::optional<float> SqlitePrefs::GetFloat(std::string_view key) {
    return Get<float>(key, kTagFloat, [](sqlite3_stmt* stmt) -> std::optional<float> {
        const int type = sqlite3_column_type(stmt, 1);
        // SQLite stores a NaN as NULL.
        if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
        if (type != SQLITE_FLOAT) return std::nullopt;
        const double value = sqlite3_column_double(stmt, 1);
        if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
            return std::nullopt;
        }
        return static_cast<float>(value);
    });
}

std::optional<std::string> SqlitePrefs::GetText(std::string_view key) {
    return Get<std::string>(key, kTagText, [](sqlite3_stmt* stmt) -> std::optional<std::string> {
        if (sqlite3_column_type(stmt, 1) != SQLITE_TEXT) return std::nullopt;
        return ColumnText(stmt, 1);
    });
}

bool SqlitePrefs::Has(std::string_view key) {
    StatementReset reset(select_);
    int rc = BindText(select_, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) LogFailure("read", key);
    return false;
}

void SqlitePrefs::SetInt(std::string_view key, std::int32_t value) {
    Set(key, kTagInt, [value](sqlite3_stmt* stmt) { return sqlite3_bind_int(stmt, 3, value); });
}

void SqlitePrefs::SetFloat(std::string_view key, float value) {
    Set(key, kTagFloat, [value](sqlite3_stmt* stmt) {
        return sqlite3_bind_double(stmt, 3, static_cast<double>(value));
    });
}

void SqlitePrefs::SetText(std::string_view key, std::string_view value) {
    Set(key, kTagText, [value](sqlite3_stmt* stmt) { return BindText(stmt, 3, value); });
}

}  // namespace engine
