#include "platform/desktop/ComposeTable.h"

#include <cstdlib>

extern char** environ;

namespace engine {
namespace {

// putenv keeps this very array in the environment, so the entry is known by its address: a
// player's own value, or one set later, is another string.
char emptyTable[] = "XCOMPOSEFILE=/dev/null";

}  // namespace

void UseEmptyComposeTable() {
    if (std::getenv("XCOMPOSEFILE") == nullptr) putenv(emptyTable);
}

std::vector<char*> EnvironmentForChildren() {
    std::vector<char*> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (*entry != emptyTable) entries.push_back(*entry);
    }
    entries.push_back(nullptr);
    return entries;
}

}  // namespace engine
