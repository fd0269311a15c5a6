#pragma once

#include <filesystem>

namespace engine {

// Makes the directory's entries (a created or renamed file) durable; "" means the working
// directory. A directory that cannot be opened is left as it is.
void SyncDirectory(const std::filesystem::path& directory);

}  // namespace engine
