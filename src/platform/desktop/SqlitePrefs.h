#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/services/Prefs.h"
#include "platform/desktop/SqliteRows.h"

namespace engine {

struct SqliteHandles;

// The save store: one SQLite file, save.db, in the save directory. A Set that meets no lock is
// committed and synced before it returns, so it survives the process being killed. One that meets
// another program's lock, a full disk or a folder that cannot be written is kept in memory (reads
// see it) until RetryPendingWrites or the store's destruction gets it onto the disk; no call waits
// on a lock. Damage found at any time is handled once: the readable values are salvaged, the file
// is moved aside (save.db.corrupt-<date>-<time>, with its -wal and -shm files), and a fresh store
// holding them takes its place; one error line says what was kept and where the old file went.
// Several running copies of the game may share the file. A key's value, once read or written,
// is kept in memory and read from there after: each read of the file takes and drops its locks,
// and the game reads some keys on every sound. A value another running copy writes later is
// therefore seen by this one on its next start; what either writes still reaches the file. One
// instance is used from one thread at a time.
class SqlitePrefs final : public Prefs {
public:
    // Opens directory/save.db, creating the directory and the file as needed; it may wait a moment
    // for another running copy, so call it off the frame loop. A file that can be read but not
    // written gives a read-only store that keeps changes in memory. Returns nullptr, with the
    // reason in *error when error is not null, only when no store can be had: the directory
    // cannot be created, save.db is not a file, or another program holds it locked so that even
    // reading waits past the limit.
    static std::unique_ptr<SqlitePrefs> Open(const std::filesystem::path& directory,
                                             std::string* error);

    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;
    // Writes what is still pending, waiting a little for a lock; says in the error log what could
    // not be written.
    ~SqlitePrefs() override;

    // The database file in use.
    const std::filesystem::path& File() const { return file_; }

    std::optional<std::int32_t> GetInt(std::string_view key) override;
    std::optional<float> GetFloat(std::string_view key) override;
    std::optional<std::string> GetText(std::string_view key) override;
    bool Has(std::string_view key) override;
    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetText(std::string_view key, std::string_view value) override;
    bool HasPendingWrites() override { return !pending_.empty(); }
    void RetryPendingWrites() override;

private:
    struct FileId {
        std::uintmax_t device = 0;
        std::uintmax_t inode = 0;
        friend bool operator==(const FileId&, const FileId&) = default;
    };
    static std::optional<FileId> IdOf(const std::filesystem::path& file);

    explicit SqlitePrefs(std::filesystem::path file);

    // Connects to the file, handling damage; waitMs bounds the wait for another copy's lock.
    // False when not even a read-only connection could be had, with the reason in *reason.
    bool Connect(int waitMs, std::string* reason);
    void Adopt(SqliteHandles& handles, bool writable);
    // Salvages, replaces the damaged file (unless another copy already did: judged is the file
    // the damage was seen in) and connects to the fresh one.
    void Recover(SqliteHandles& handles, std::optional<FileId> judged, const std::string& reason);
    // Writes the pending values; true when nothing is left pending.
    bool Flush();
    std::optional<StoredValue> Read(std::string_view key, bool* found);
    void Write(std::string_view key, StoredValue value);
    void ReportNotSaving(const std::string& reason);

    std::filesystem::path file_;
    std::unique_ptr<SqliteHandles> handles_;
    bool writable_ = false;
    // The file the connection was judged on: another copy may have replaced it since.
    std::optional<FileId> fileId_;
    StoredValues pending_;
    // What the file held under each key read or written since the connection was made; nullopt
    // for a key it did not hold.
    std::map<std::string, std::optional<StoredValue>, std::less<>> known_;
    // Every key read or written, for salvage: a damaged table scan may miss what the index finds.
    std::set<std::string, std::less<>> keys_;
    bool damageHandled_ = false;
    bool notSavingReported_ = false;
};

}  // namespace engine
