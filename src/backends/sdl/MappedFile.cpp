/*
 * Maps a whole file in Open and unmaps it in the destructor, which can count on a valid mapping
 * because Open builds an object only after mmap succeeded.
 */
#include "backends/sdl/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backends {

std::unique_ptr<MappedFile> MappedFile::Open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    void* data = MAP_FAILED;
    // mmap rejects a length of zero, so an empty file leaves data at MAP_FAILED.
    if (::fstat(fd, &info) == 0 && info.st_size > 0) {
        data =
            ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    }
    // The mapping stays valid without the descriptor.
    ::close(fd);
    if (data == MAP_FAILED) return nullptr;
    return std::unique_ptr<MappedFile>(
        new MappedFile(data, static_cast<std::size_t>(info.st_size)));
}

MappedFile::~MappedFile() { ::munmap(data_, size_); }

}  // namespace backends
