#include "support/ScopedTempDir.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace support {

namespace fs = std::filesystem;

ScopedTempDir::ScopedTempDir(std::string_view label, const fs::path& root) {
    std::string pattern = (root / (std::string(label) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw fs::filesystem_error("cannot make a temporary folder", pattern,
                                   std::error_code(errno, std::generic_category()));
    }
    path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() {
    // Entries can only be removed from folders this user may write to, so each folder gets its
    // owner's rights back before the walk enters it; links are not followed.
    std::error_code ignored;
    const auto restore = [&ignored](const fs::path& folder) {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    };
    restore(path_);
    std::error_code walk;
    for (auto it = fs::recursive_directory_iterator(path_, walk); !walk && it != fs::end(it);
         it.increment(walk)) {
        if (it->symlink_status(ignored).type() == fs::file_type::directory) restore(it->path());
    }
    fs::remove_all(path_, ignored);
}

}  // namespace support
