#pragma once

#include <functional>
#include <set>
#include <string>

#include "platform/desktop/SqliteRows.h"

namespace engine {

// Every value that can still be read from a damaged save store: the table scanned from both ends
// without its index (a damaged page ends one scan, not the other), then each of keys looked up
// through the index; when the table cannot be found at all (a damaged header or schema), the same
// on a copy of the file with a fresh first page. Where the table holds a key twice, the later row
// wins. db may be null.
StoredValues SalvageValues(sqlite3* db, const std::set<std::string, std::less<>>& keys);

}  // namespace engine
