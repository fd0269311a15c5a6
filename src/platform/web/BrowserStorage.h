#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The page's localStorage. Reads and writes never throw: a storage the browser refuses (private
// mode, quota, disabled) reads as empty and a refused write returns false.
std::optional<std::string> StorageGet(std::string_view key);
bool StorageSet(std::string_view key, std::string_view value);

}  // namespace engine
