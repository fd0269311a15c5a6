#pragma once

#include <cstddef>
#include <string>

namespace engine {

// A whole file mapped read-only into memory, for readers that would otherwise seek and read it
// piece by piece through system calls. Empty when the file cannot be opened or mapped.
class MappedFile {
public:
    MappedFile() = default;
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const void* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    bool Empty() const { return !data_; }

private:
    void* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace engine
