/*
 * Opens the directory read-only just to fsync its descriptor; failures are dropped, so callers
 * cannot learn of them.
 */
#include "platform/desktop/SyncDirectory.h"

#include <fcntl.h>
#include <unistd.h>

namespace engine {

void SyncDirectory(const std::filesystem::path& directory) {
    const int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace engine
