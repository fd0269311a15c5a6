#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/Prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The save store: one SQLite file, save.db, in the save directory. Every Set is committed and
// synced before it returns, so it survives the process being killed. Several running copies of
// the game may share the file; a copy waits a few seconds for another's write before giving up.
// One instance is used from one thread at a time.
class SqlitePrefs final : public Prefs {
public:
    // Opens directory/save.db, creating the directory and the file as needed. A file that is not a
    // usable save is renamed aside (save.db.corrupt-<date>-<time>, with its -wal and -shm files),
    // one error line says so, and a fresh store is started. Returns nullptr, with the reason in
    // *error when error is not null, only when no store can be had: the directory or file cannot
    // be created, or another program holds the file locked past the wait.
    static std::unique_ptr<SqlitePrefs> Open(const std::filesystem::path& directory,
                                             std::string* error);

    SqlitePrefs(const SqlitePrefs&) = delete;
    SqlitePrefs& operator=(const SqlitePrefs&) = delete;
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

private:
    SqlitePrefs(std::filesystem::path file, sqlite3* db, sqlite3_stmt* select,
                sqlite3_stmt* upsert);

    template <typename T, typename Extract>
    std::optional<T> Get(std::string_view key, int tag, Extract extract);
    template <typename Bind> void Set(std::string_view key, int tag, Bind bindValue);
    void LogFailure(std::string_view action, std::string_view key) const;

    std::filesystem::path file_;
    sqlite3* db_;
    sqlite3_stmt* select_;
    sqlite3_stmt* upsert_;
};

}  // namespace engine
