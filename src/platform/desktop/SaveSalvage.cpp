#include "platform/desktop/SaveSalvage.h"

#include <sqlite3.h>

#include <map>

namespace engine {

StoredValues SalvageValues(sqlite3* db, const std::set<std::string, std::less<>>& keys) {
    StoredValues values;
    if (db == nullptr) return values;
    std::map<std::string, sqlite3_int64, std::less<>> rowOf;
    auto take = [&](sqlite3_stmt* stmt) {
        const sqlite3_int64 row = sqlite3_column_int64(stmt, 0);
        std::string key = ColumnText(stmt, 1);
        auto seen = rowOf.find(key);
        if (seen != rowOf.end() && seen->second >= row) return;
        std::optional<StoredValue> value = ColumnValue(stmt, 2, 3);
        if (!value) return;
        rowOf.insert_or_assign(key, row);
        values.insert_or_assign(std::move(key), std::move(*value));
    };
    Query(db, "SELECT rowid, key, type, value FROM prefs NOT INDEXED ORDER BY rowid", take);
    Query(db, "SELECT rowid, key, type, value FROM prefs NOT INDEXED ORDER BY rowid DESC", take);

    sqlite3_stmt* lookup = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid, key, type, value FROM prefs WHERE key = ?1", -1,
                           &lookup, nullptr) != SQLITE_OK) {
        sqlite3_finalize(lookup);
        return values;
    }
    for (const std::string& key : keys) {
        if (BindText(lookup, 1, key) == SQLITE_OK && sqlite3_step(lookup) == SQLITE_ROW) {
            take(lookup);
        }
        sqlite3_reset(lookup);
    }
    sqlite3_finalize(lookup);
    return values;
}

}  // namespace engine
