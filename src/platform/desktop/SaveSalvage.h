#pragma once

#include <functional>
#include <set>
#include <string>

#include "platform/desktop/SqliteRows.h"

namespace engine {

// Every value that can still be read from a damaged save store: the table scanned from both ends
// without its index (a damaged page ends one scan, not the other), then each of keys looked up
// through the index. Where the table holds a key twice, the later row wins. db may be null.
StoredValues SalvageValues(sqlite3* db, const std::set<std::string, std::less<>>& keys);

}  // namespace engine
