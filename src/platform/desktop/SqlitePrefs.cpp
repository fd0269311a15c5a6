#include "platform/desktop/SqlitePrefs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/services/Log.h"
#include "platform/desktop/SaveFileReplace.h"
#include "platform/desktop/SaveSalvage.h"

namespace engine {

// A connection with the statements the store keeps for its life.
struct SqliteHandles {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;

    SqliteHandles() = default;
    SqliteHandles(const SqliteHandles&) = delete;
    SqliteHandles& operator=(const SqliteHandles&) = delete;
    ~SqliteHandles() { Close(false); }

    // Without a checkpoint, a damaged file and its WAL stay exactly as they were, to be moved
    // aside together.
    void Close(bool checkpoint) {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        if (db != nullptr) {
            if (!checkpoint) {
                sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1,
                                  static_cast<int*>(nullptr));
            }
            sqlite3_close_v2(db);
        }
        db = nullptr;
        select = nullptr;
        upsert = nullptr;
    }
};

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "save.db";
// Opening runs off the frame loop: long enough to sit out another running copy's write.
constexpr int kOpenWaitMs = 2000;
// A file another copy is writing can still be read at once; a longer wait means an exclusive lock.
constexpr int kReadOnlyWaitMs = 100;
// At exit a short wait is better than losing the last changes.
constexpr int kExitWaitMs = 2000;
constexpr int kRetryPauseMs = 10;

// How many schema objects the file has, and whether one of them is the prefs table. SQLite's own
// objects (sqlite_autoindex_..., sqlite_sequence) do not count.
constexpr const char* kSchemaSummarySql =
    "SELECT count(*), coalesce(sum(type = 'table' AND name = 'prefs' COLLATE NOCASE), 0) "
    "FROM sqlite_schema WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!'";
// The layout kCreateSql makes: column names in order, and which of them is the primary key.
constexpr std::string_view kExpectedColumns = "key, type, value";
constexpr std::string_view kExpectedKeys = "100";

enum class Outcome { kReady, kDamaged, kFailed };

struct Attempt {
    Outcome outcome = Outcome::kFailed;
    std::string reason;
    bool busy = false;  // another connection held a lock
};

Attempt Judge(sqlite3* db, int rc) {
    std::string reason = ErrorText(db, rc);
    if (IsDamage(rc, reason)) return {Outcome::kDamaged, std::move(reason)};
    const int primary = rc & 0xff;
    return {Outcome::kFailed, std::move(reason),
            primary == SQLITE_BUSY || primary == SQLITE_LOCKED};
}

// SQLite knows only 1 and 2 in the format version bytes and, seeing another value, refuses to
// write the file or to read it on every start; in a file this store made, that is damage.
std::optional<std::string> HeaderProblem(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char header[100] = {};
    if (!in.read(header, sizeof header)) return std::nullopt;
    for (int offset : {18, 19}) {
        if (header[offset] != 1 && header[offset] != 2) {
            return "its header names an unknown file format version";
        }
    }
    return std::nullopt;
}

// Makes what the connection has written so far durable: the main file, the WAL (whose first
// sync SQLite follows with one of the folder, as for any file it created) and the folder's
// entries. Done here, the first Set after a fresh start waits for one sync, not two.
int SyncWritten(sqlite3* db) {
    for (int op : {SQLITE_FCNTL_FILE_POINTER, SQLITE_FCNTL_JOURNAL_POINTER}) {
        sqlite3_file* file = nullptr;
        int rc = sqlite3_file_control(db, "main", op, &file);
        if (rc == SQLITE_OK && file != nullptr && file->pMethods != nullptr) {
            rc = file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
        }
        if (rc != SQLITE_OK) return rc;
    }
    SyncDirectory(fs::path(sqlite3_db_filename(db, "main")).parent_path());
    return SQLITE_OK;
}

// Checks a connection's file without writing to it, then readies it for use.
Attempt Prepare(SqliteHandles& handles, bool writable, int waitMs) {
    sqlite3* db = handles.db;
    sqlite3_busy_timeout(db, waitMs);

    std::string check;
    int rc = Query(db, "PRAGMA integrity_check", [&](sqlite3_stmt* stmt) {
        if (check.empty()) check = ColumnText(stmt, 0);
    });
    if (rc != SQLITE_OK) return Judge(db, rc);
    if (check != "ok") {
        std::string text = "failed its integrity check: " + check;
        for (char& c : text) {
            if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        }
        return {Outcome::kDamaged, std::move(text)};
    }

    int objects = 0;
    int prefsTables = 0;
    rc = Query(db, kSchemaSummarySql, [&](sqlite3_stmt* stmt) {
        objects = sqlite3_column_int(stmt, 0);
        prefsTables = sqlite3_column_int(stmt, 1);
    });
    if (rc != SQLITE_OK) return Judge(db, rc);
    if (objects > 0 && prefsTables == 0) {
        return {Outcome::kDamaged, "it holds other tables but no prefs table"};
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
            return {Outcome::kDamaged, "its prefs table has columns " + columns +
                                           " instead of key (primary), type, value"};
        }
    }

    if (writable) {
        if (sqlite3_db_readonly(db, "main") == 1) return {Outcome::kFailed, "it is read-only"};
        // A file without the table holds nothing to lose, so it is set up without SQLite's
        // syncs (seven on a new file) and synced as a whole before any value goes into it.
        const bool fresh = objects == 0;
        rc = Exec(db, fresh ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=FULL");
        if (rc != SQLITE_OK) return Judge(db, rc);
        // WAL lets a second running copy read while this one writes; FULL syncs the WAL on
        // every commit, which is what makes a returned Set durable.
        std::string mode;
        rc = Query(db, "PRAGMA journal_mode=WAL",
                   [&](sqlite3_stmt* stmt) { mode = ColumnText(stmt, 0); });
        if (rc != SQLITE_OK) return Judge(db, rc);
        if (mode != "wal") Log::Info("Save store: WAL is unavailable, using journal mode " + mode);
        if (fresh) {
            rc = Exec(db, kCreateSql);
            if (rc == SQLITE_OK) rc = SyncWritten(db);
            if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA synchronous=FULL");
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_prepare_v3(db, kUpsertSql, -1, SQLITE_PREPARE_PERSISTENT, &handles.upsert,
                                    nullptr);
        }
        if (rc != SQLITE_OK) return Judge(db, rc);
    }
    // A read-only view of a file that has no table yet simply holds nothing.
    if (writable || prefsTables > 0) {
        rc = sqlite3_prepare_v3(db, kSelectSql, -1, SQLITE_PREPARE_PERSISTENT, &handles.select,
                                nullptr);
        if (rc != SQLITE_OK) return Judge(db, rc);
    }
    return {Outcome::kReady, {}};
}

// A read-only folder may not let SQLite create the WAL index; the file is then read as it is.
std::string ImmutableUri(const fs::path& file) {
    std::string uri = "file:";
    for (char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#') {
            constexpr const char* kHex = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(c) >> 4];
            uri += kHex[c & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

Attempt Connect(const fs::path& file, SqliteHandles& handles, bool writable, int waitMs) {
    const int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    int rc = sqlite3_open_v2(file.c_str(), &handles.db, flags, nullptr);
    if (rc != SQLITE_OK) return Judge(handles.db, rc);
    Attempt attempt = Prepare(handles, writable, waitMs);
    if (!writable && attempt.outcome == Outcome::kFailed && !attempt.busy) {
        handles.Close(false);
        rc = sqlite3_open_v2(ImmutableUri(file).c_str(), &handles.db, flags | SQLITE_OPEN_URI,
                             nullptr);
        if (rc != SQLITE_OK) return Judge(handles.db, rc);
        attempt = Prepare(handles, writable, waitMs);
    }
    return attempt;
}

// Most waits for another running copy happen in SQLite's busy handler, but a few steps fail at
// once instead (two copies switching a brand-new file to WAL together), so the whole setup is
// retried until the same time has passed.
Attempt ConnectWaiting(const fs::path& file, SqliteHandles& handles, bool writable, int waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        Attempt attempt = Connect(file, handles, writable, waitMs);
        if (!attempt.busy || std::chrono::steady_clock::now() >= deadline) return attempt;
        handles.Close(false);
        sqlite3_sleep(kRetryPauseMs);
    }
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

// "3 values (Level, Sound, Music)", naming the first few.
std::string Describe(const StoredValues& values) {
    constexpr std::size_t kNamed = 8;
    if (values.empty()) return "no values";
    std::string text =
        std::to_string(values.size()) + (values.size() == 1 ? " value (" : " values (");
    std::size_t n = 0;
    for (const auto& entry : values) {
        if (n == kNamed) {
            text += ", ...";
            break;
        }
        if (n++ > 0) text += ", ";
        text += entry.first;
    }
    return text + ")";
}

}  // namespace

std::optional<SqlitePrefs::FileId> SqlitePrefs::IdOf(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return FileId{static_cast<std::uintmax_t>(info.st_dev),
                  static_cast<std::uintmax_t>(info.st_ino)};
}

std::unique_ptr<SqlitePrefs> SqlitePrefs::Open(const fs::path& directory, std::string* error) {
    auto fail = [error](std::string message) {
        if (error != nullptr) *error = std::move(message);
        return std::unique_ptr<SqlitePrefs>();
    };

    std::string problem;
    if (!MakeDirectory(directory, &problem)) {
        return fail("Could not create the save folder " + directory.string() + ": " + problem);
    }
    const fs::path file = directory / kFileName;
    std::error_code ec;
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) {
        return fail("Could not open the save file " + file.string() + ": it is not a file");
    }
    FinishInterruptedReplace(file);
    std::unique_ptr<SqlitePrefs> store(new SqlitePrefs(file));
    if (!store->Connect(kOpenWaitMs, &problem)) {
        // With no file there is no progress to hide: play on, and create it when that works.
        if (fs::exists(file, ec)) {
            return fail("Could not open the save file " + file.string() + ": " + problem);
        }
        store->ReportNotSaving(problem);
    }
    return store;
}

SqlitePrefs::SqlitePrefs(fs::path file)
    : file_(std::move(file)), handles_(std::make_unique<SqliteHandles>()) {}

SqlitePrefs::~SqlitePrefs() {
    if (!pending_.empty()) {
        std::string reason;
        if (writable_) {
            sqlite3_busy_timeout(handles_->db, kExitWaitMs);
            Flush();
        } else {
            Connect(kExitWaitMs, &reason);
        }
    }
    if (!pending_.empty()) {
        Log::Error("Could not save " + Describe(pending_) + " to " + file_.string() +
                   " before closing");
    }
    handles_->Close(true);
}

bool SqlitePrefs::Connect(int waitMs, std::string* reason) {
    SqliteHandles handles;
    const std::optional<FileId> judged = IdOf(file_);
    Attempt attempt;
    if (std::optional<std::string> problem = HeaderProblem(file_)) {
        // Whatever can still be read helps the salvage.
        ConnectWaiting(file_, handles, false, kReadOnlyWaitMs);
        attempt = {Outcome::kDamaged, *problem};
    } else {
        attempt = ConnectWaiting(file_, handles, true, waitMs);
    }
    if (attempt.outcome == Outcome::kReady) {
        Adopt(handles, true);
        return true;
    }
    if (attempt.outcome == Outcome::kFailed) {
        *reason = attempt.reason;
        handles.Close(false);
        const Attempt view = ConnectWaiting(file_, handles, false, kReadOnlyWaitMs);
        if (view.outcome == Outcome::kFailed) return false;
        if (view.outcome == Outcome::kReady) {
            Adopt(handles, false);
            ReportNotSaving(attempt.reason);
            return true;
        }
        attempt = view;
    }
    if (damageHandled_) {
        // Damage again right after a fresh start: nothing more to gain from another move.
        *reason = attempt.reason;
        return false;
    }
    Recover(handles, judged, attempt.reason);
    return true;
}

void SqlitePrefs::Adopt(SqliteHandles& handles, bool writable) {
    handles_->Close(true);
    std::swap(handles_->db, handles.db);
    std::swap(handles_->select, handles.select);
    std::swap(handles_->upsert, handles.upsert);
    writable_ = writable;
    fileId_ = IdOf(file_);
    known_.clear();
    // From here on the store runs on the frame loop: a lock is met, never waited for.
    sqlite3_busy_timeout(handles_->db, 0);
    if (writable) Flush();
}

void SqlitePrefs::Recover(SqliteHandles& handles, std::optional<FileId> judged,
                          const std::string& reason) {
    damageHandled_ = true;
    known_.clear();
    StoredValues values = SalvageValues(handles.db, keys_);
    handles.Close(false);
    if (&handles != handles_.get()) handles_->Close(false);
    writable_ = false;
    const std::string kept = Describe(values);
    for (auto& [key, value] : pending_) values.insert_or_assign(key, value);
    pending_ = std::move(values);

    std::string problem;
    // Another running copy may already have moved the file and begun a fresh one; that fresh file
    // must not be moved too.
    if (IdOf(file_) == judged) {
        fs::path aside;
        if (!ReplaceDamagedFile(file_, pending_, &aside, &problem)) {
            notSavingReported_ = true;
            Log::Error("The save file " + file_.string() + " is damaged (" + reason +
                       ") and could not be replaced (" + problem + "); kept " + kept +
                       " in memory; progress is not being saved");
            return;
        }
        Log::Error("The save file " + file_.string() + " was damaged (" + reason + "); kept " +
                   kept + " and moved it to " + aside.string());
        pending_.clear();
    }
    if (!Connect(0, &problem)) ReportNotSaving(problem);
}

bool SqlitePrefs::Flush() {
    if (pending_.empty()) return true;
    if (!writable_) return false;
    std::string reason;
    const int rc = WriteValues(handles_->db, handles_->upsert, pending_, &reason);
    if (rc == SQLITE_OK) {
        for (auto& [key, value] : pending_) known_.insert_or_assign(key, std::move(value));
        pending_.clear();
        if (notSavingReported_) {
            notSavingReported_ = false;
            Log::Info("Progress is being saved again to " + file_.string());
        }
        return true;
    }
    if (IsDamage(rc, reason) && !damageHandled_) {
        Recover(*handles_, fileId_, reason);
        return pending_.empty();
    }
    const int primary = rc & 0xff;
    if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED) ReportNotSaving(reason);
    return false;
}

void SqlitePrefs::ReportNotSaving(const std::string& reason) {
    if (notSavingReported_) return;
    notSavingReported_ = true;
    Log::Error("Progress is not being saved to " + file_.string() + " (" + reason +
               "); changes are kept in memory and will be written when that works");
}

void SqlitePrefs::RetryPendingWrites() {
    if (pending_.empty()) return;
    if (writable_) {
        Flush();
        return;
    }
    std::string reason;
    Connect(0, &reason);
}

std::optional<StoredValue> SqlitePrefs::Read(std::string_view key, bool* found) {
    if (keys_.find(key) == keys_.end()) keys_.emplace(key);
    if (auto it = pending_.find(key); it != pending_.end()) {
        *found = true;
        return it->second;
    }
    if (auto it = known_.find(key); it != known_.end()) {
        *found = it->second.has_value();
        return it->second;
    }
    *found = false;
    sqlite3_stmt* select = handles_->select;
    if (select == nullptr) return std::nullopt;
    std::optional<StoredValue> value;
    int rc = BindText(select, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(select);
    if (rc == SQLITE_ROW) {
        *found = true;
        value = ColumnValue(select, 0, 1);
    }
    std::string reason = ErrorText(handles_->db, rc);
    sqlite3_reset(select);
    sqlite3_clear_bindings(select);
    // This store writes every value in the form its type tag names; any other is damage.
    const bool misfit = rc == SQLITE_ROW && !value;
    if (misfit) reason = "the value under \"" + std::string(key) + "\" does not fit its type";
    if ((misfit || IsDamage(rc, reason)) && !damageHandled_) {
        Recover(*handles_, fileId_, reason);
        return Read(key, found);
    }
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        known_.emplace(key, value);
        return value;
    }
    Log::Error("Could not read \"" + std::string(key) + "\" in " + file_.string() + ": " + reason);
    return std::nullopt;
}

void SqlitePrefs::Write(std::string_view key, StoredValue value) {
    if (keys_.find(key) == keys_.end()) keys_.emplace(key);
    pending_.insert_or_assign(std::string(key), std::move(value));
    Flush();
}

template <typename T> static std::optional<T> As(std::optional<StoredValue> value) {
    if (!value) return std::nullopt;
    if (T* typed = std::get_if<T>(&*value)) return std::move(*typed);
    return std::nullopt;
}

std::optional<std::int32_t> SqlitePrefs::GetInt(std::string_view key) {
    bool found = false;
    return As<std::int32_t>(Read(key, &found));
}

std::optional<float> SqlitePrefs::GetFloat(std::string_view key) {
    bool found = false;
    return As<float>(Read(key, &found));
}

std::optional<std::string> SqlitePrefs::GetText(std::string_view key) {
    bool found = false;
    return As<std::string>(Read(key, &found));
}

bool SqlitePrefs::Has(std::string_view key) {
    bool found = false;
    Read(key, &found);
    return found;
}

void SqlitePrefs::SetInt(std::string_view key, std::int32_t value) { Write(key, value); }
void SqlitePrefs::SetFloat(std::string_view key, float value) { Write(key, value); }
void SqlitePrefs::SetText(std::string_view key, std::string_view value) {
    Write(key, std::string(value));
}

}  // namespace engine
