#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/Prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The save store's table and the few SQLite steps its connections share.

using StoredValue = MemoryPrefs::Value;
using StoredValues = std::map<std::string, StoredValue, std::less<>>;

inline constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value)";
inline constexpr const char* kSelectSql = "SELECT type, value FROM prefs WHERE key = ?1";
inline constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

int Exec(sqlite3* db, const char* sql);

// Runs sql and calls onRow for each result row. Returns SQLITE_OK or the failing code; rows read
// before a failure have been passed on.
int Query(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow);

int BindText(sqlite3_stmt* stmt, int index, std::string_view text);
std::string ColumnText(sqlite3_stmt* stmt, int column);

// The value held in a row's type and value columns; nullopt when the stored form does not fit its
// type tag (an edited file).
std::optional<StoredValue> ColumnValue(sqlite3_stmt* stmt, int typeColumn, int valueColumn);

// Writes every value through upsert (kUpsertSql) in one transaction that does not wait for a
// lock. On failure nothing was written, no transaction is left open and *reason says why.
int WriteValues(sqlite3* db, sqlite3_stmt* upsert, const StoredValues& values, std::string* reason);

// Whether a result code, with its message, says the file itself is damaged (rather than locked,
// full or not writable).
bool IsDamage(int rc, std::string_view message);

// Reads the last error of db as one line.
std::string ErrorText(sqlite3* db, int rc);

}  // namespace engine
