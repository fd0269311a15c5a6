#include "platform/desktop/ComposeTable.h"

#include <cstdlib>
#include <string_view>

extern char** environ;

namespace engine {
namespace {

constexpr const char* kVariable = "XCOMPOSEFILE";
constexpr const char* kEmptyTable = "/dev/null";
constexpr std::string_view kEntry = "XCOMPOSEFILE=/dev/null";
// Set once, before other threads exist; read later by whichever thread starts a program.
bool tableSet = false;

}  // namespace

void UseEmptyComposeTable() {
    if (std::getenv(kVariable) != nullptr) return;
    tableSet = setenv(kVariable, kEmptyTable, 0) == 0;
}

std::vector<char*> EnvironmentForChildren() {
    std::vector<char*> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (tableSet && *entry == kEntry) continue;
        entries.push_back(*entry);
    }
    entries.push_back(nullptr);
    return entries;
}

}  // namespace engine
