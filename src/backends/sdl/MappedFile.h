#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace backends {

// A file's bytes mapped read-only into memory for as long as this lives. Fonts are read this
// way: the font library then takes what it needs straight from memory instead of making a seek
// and a read for each glyph, and only the pages it touches are loaded.
class MappedFile {
public:
    // nullptr when the file cannot be opened or mapped (an empty file cannot be).
    static std::unique_ptr<MappedFile> Open(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const void* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    MappedFile(void* data, std::size_t size) : data_(data), size_(size) {}
    void* data_;
    std::size_t size_;
};

}  // namespace backends
