#pragma once

#include <filesystem>
#include <string_view>

namespace support {

// A new, empty folder of a test's own, named label-XXXXXX under root, removed with everything in
// it when this goes out of scope, even where the test took away write permissions inside it.
class ScopedTempDir {
public:
    explicit ScopedTempDir(std::string_view label, const std::filesystem::path& root =
                                                       std::filesystem::temp_directory_path());
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace support
