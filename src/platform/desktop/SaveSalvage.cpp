#include "platform/desktop/SaveSalvage.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace engine {
namespace {

constexpr std::size_t kHeaderPageSize = 16;
constexpr std::size_t kHeaderPageCount = 28;
constexpr int kDefaultPageSize = 4096;

// Reads the table from both ends, then each key through the index, into values. Gives the first
// scan's result code: a failure there means the table could not be found or read at all.
int Scan(sqlite3* db, const std::set<std::string, std::less<>>& keys, StoredValues& values) {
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
    const int rc =
        Query(db, "SELECT rowid, key, type, value FROM prefs NOT INDEXED ORDER BY rowid", take);
    Query(db, "SELECT rowid, key, type, value FROM prefs NOT INDEXED ORDER BY rowid DESC", take);

    sqlite3_stmt* lookup = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid, key, type, value FROM prefs WHERE key = ?1", -1,
                           &lookup, nullptr) != SQLITE_OK) {
        sqlite3_finalize(lookup);
        return rc;
    }
    for (const std::string& key : keys) {
        if (BindText(lookup, 1, key) == SQLITE_OK && sqlite3_step(lookup) == SQLITE_ROW) {
            take(lookup);
        }
        sqlite3_reset(lookup);
    }
    sqlite3_finalize(lookup);
    return rc;
}

// The first page of a fresh store of pageSize-byte pages, or nothing.
std::string FreshFirstPage(int pageSize) {
    sqlite3* db = nullptr;
    std::string page;
    const std::string setSize = "PRAGMA page_size=" + std::to_string(pageSize);
    if (sqlite3_open(":memory:", &db) == SQLITE_OK && Exec(db, setSize.c_str()) == SQLITE_OK &&
        Exec(db, kCreateSql) == SQLITE_OK) {
        sqlite3_int64 size = 0;
        if (unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0)) {
            if (size >= pageSize) page.assign(reinterpret_cast<char*>(bytes), pageSize);
            sqlite3_free(bytes);
        }
    }
    sqlite3_close(db);
    return page;
}

// A store creates its table before anything else, so the table's pages begin right after the
// first page. When that page (the header and the schema) is what is damaged, the rest of the file
// is read behind a fresh first page that says so.
void ScanBehindAFreshFirstPage(const std::string& file,
                               const std::set<std::string, std::less<>>& keys,
                               StoredValues& values) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int pageSize = kDefaultPageSize;
    if (bytes.size() > kHeaderPageSize + 1) {
        const int stored = (static_cast<unsigned char>(bytes[kHeaderPageSize]) << 8) |
                           static_cast<unsigned char>(bytes[kHeaderPageSize + 1]);
        if (stored >= 512 && stored <= 32768 && (stored & (stored - 1)) == 0) pageSize = stored;
    }
    const std::size_t pages = bytes.size() / static_cast<std::size_t>(pageSize);
    std::string first = FreshFirstPage(pageSize);
    if (pages < 2 || first.empty()) return;
    for (int i = 0; i < 4; ++i) {
        first[kHeaderPageCount + i] = static_cast<char>((pages >> (8 * (3 - i))) & 0xff);
    }
    bytes.replace(0, first.size(), first);

    const std::size_t size = pages * static_cast<std::size_t>(pageSize);
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(size));
    sqlite3* db = nullptr;
    if (copy == nullptr || sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_free(copy);
        sqlite3_close(db);
        return;
    }
    std::memcpy(copy, bytes.data(), size);
    if (sqlite3_deserialize(
            db, "main", copy, static_cast<sqlite3_int64>(size), static_cast<sqlite3_int64>(size),
            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
        Scan(db, keys, values);
    }
    sqlite3_close(db);
}

}  // namespace

StoredValues SalvageValues(sqlite3* db, const std::set<std::string, std::less<>>& keys) {
    StoredValues values;
    if (db == nullptr) return values;
    const int rc = Scan(db, keys, values);
    const char* file = sqlite3_db_filename(db, "main");
    if (values.empty() && rc != SQLITE_OK && file != nullptr && *file != '\0') {
        ScanBehindAFreshFirstPage(file, keys, values);
    }
    return values;
}

}  // namespace engine
