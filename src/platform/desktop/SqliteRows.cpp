/*
 * Turns typed preference values into rows of the prefs table and back through the SQLite C API.
 * WriteValues binds each key, tag and value to the caller's upsert statement inside one
 * transaction; on the way back, ColumnValue checks a row's stored form against its tag before
 * trusting it. Failures travel as SQLite result codes, which IsDamage sorts and ErrorText puts
 * into words.
 */
#include "platform/desktop/SqliteRows.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {
namespace {

// These numbers are stored in the type column, so changing one would make rows already on disk
// read as another type or as nothing.
constexpr int kTagInt = 1;
constexpr int kTagFloat = 2;
constexpr int kTagText = 3;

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

// The value column has no declared type, so SQLite keeps the form bound here: 1.0f stays a REAL,
// which ColumnValue insists on for the float tag.
int BindValue(sqlite3_stmt* stmt, const StoredValue& value) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        int rc = sqlite3_bind_int(stmt, 2, kTagInt);
        return rc == SQLITE_OK ? sqlite3_bind_int(stmt, 3, *i) : rc;
    }
    if (const auto* f = std::get_if<float>(&value)) {
        int rc = sqlite3_bind_int(stmt, 2, kTagFloat);
        return rc == SQLITE_OK ? sqlite3_bind_double(stmt, 3, static_cast<double>(*f)) : rc;
    }
    int rc = sqlite3_bind_int(stmt, 2, kTagText);
    return rc == SQLITE_OK ? BindText(stmt, 3, std::get<std::string>(value)) : rc;
}

}  // namespace

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int Query(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    // A row is folded back to SQLITE_OK to keep the loop going; a failed prepare skips the loop,
    // and finalizing a null statement does nothing.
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

int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // An empty view may have no data pointer, and a null pointer would bind SQL NULL.
    const char* data = text.empty() ? "" : text.data();
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must outlive the
    // binding.
    return sqlite3_bind_text64(stmt, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (text == nullptr) return {};
    // The byte count is asked for after the text, so it measures the UTF-8 form; embedded zero
    // bytes are kept.
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

std::optional<StoredValue> ColumnValue(sqlite3_stmt* stmt, int typeColumn, int valueColumn) {
    const int type = sqlite3_column_type(stmt, valueColumn);
    switch (sqlite3_column_int(stmt, typeColumn)) {
    case kTagInt: {
        if (type != SQLITE_INTEGER) return std::nullopt;
        const sqlite3_int64 value = sqlite3_column_int64(stmt, valueColumn);
        // 2147483648 is refused here rather than wrapped to a negative number.
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(value);
    }
    case kTagFloat: {
        // SQLite stores a NaN as NULL.
        if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
        if (type != SQLITE_FLOAT) return std::nullopt;
        const double value = sqlite3_column_double(stmt, valueColumn);
        // An infinity passes, but a finite 1e39 does not, as it lies beyond float's range.
        if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
            return std::nullopt;
        }
        return static_cast<float>(value);
    }
    case kTagText:
        if (type != SQLITE_TEXT) return std::nullopt;
        return ColumnText(stmt, valueColumn);
    default: return std::nullopt;
    }
}

int WriteValues(sqlite3* db, sqlite3_stmt* upsert, const StoredValues& values,
                std::string* reason) {
    // IMMEDIATE takes the write lock at once, so another writer's lock shows before any row is
    // touched.
    int rc = Exec(db, "BEGIN IMMEDIATE");
    for (auto it = values.begin(); rc == SQLITE_OK && it != values.end(); ++it) {
        // Resets at the end of each turn, since a stepped statement refuses new bindings until
        // then.
        StatementReset reset(upsert);
        rc = BindText(upsert, 1, it->first);
        if (rc == SQLITE_OK) rc = BindValue(upsert, it->second);
        if (rc == SQLITE_OK) rc = sqlite3_step(upsert);
        if (rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
    // A failed COMMIT (SQLITE_BUSY on a checkpoint lock) may leave the transaction open.
    if (rc != SQLITE_OK) {
        *reason = ErrorText(db, rc);
        // The message is taken first because ROLLBACK would replace it. Autocommit is still on
        // when BEGIN failed or SQLite has already rolled back.
        if (sqlite3_get_autocommit(db) == 0) Exec(db, "ROLLBACK");
    }
    return rc;
}

bool IsDamage(int rc, std::string_view message) {
    // The low byte is the primary code: SQLITE_CORRUPT_INDEX, 779, gives 11, SQLITE_CORRUPT.
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT ||
           (primary == SQLITE_ERROR && message.find("unsupported file format") != message.npos);
}

std::string ErrorText(sqlite3* db, int rc) {
    std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    constexpr std::size_t kMaxLength = 200;
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    if (text.size() > kMaxLength) text.replace(kMaxLength, std::string::npos, "...");
    return text;
}

}  // namespace engine
