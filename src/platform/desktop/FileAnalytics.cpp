#include "platform/desktop/FileAnalytics.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "engine/services/Log.h"
#include "engine/services/Trace.h"
#include "platform/desktop/SyncDirectory.h"

namespace engine {

namespace fs = std::filesystem;

std::unique_ptr<FileAnalytics> FileAnalytics::Open(const fs::path& directory) {
    return std::unique_ptr<FileAnalytics>(new FileAnalytics(directory / "analytics.jsonl"));
}

FileAnalytics::FileAnalytics(fs::path file) : file_(std::move(file)) {}

namespace {
// How long written events may wait for a sync while more keep coming.
constexpr auto kSyncInterval = std::chrono::seconds(1);
}  // namespace

FileAnalytics::~FileAnalytics() {
    if (fd_ < 0) return;
    if (unsynced_) Sync();
    ::close(fd_);
}

void FileAnalytics::Sync() {
    unsynced_ = false;
    synced_ = std::chrono::steady_clock::now();
    if (::fdatasync(fd_) != 0) Report("sync", std::strerror(errno));
    if (entryUnsynced_) SyncDirectory(file_.parent_path());
    entryUnsynced_ = false;
}

void FileAnalytics::Initialize() { EnsureOpen(); }

void FileAnalytics::Report(std::string_view action, std::string_view reason) {
    if (reported_) return;
    reported_ = true;
    std::string text = "Analytics: cannot ";
    text += action;
    text += ' ';
    text += file_.string();
    text += ": ";
    text += reason;
    Log::Error(text);
}

bool FileAnalytics::EnsureOpen() {
    if (fd_ >= 0) return true;
    if (openFailed_) return false;
    std::error_code ec;
    fs::create_directories(file_.parent_path(), ec);
    // Told apart from an existing file, so that only a new directory entry costs a sync.
    bool created = false;
    int fd = ec ? -1 : ::open(file_.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    if (!ec && fd < 0 && errno == ENOENT) {
        fd = ::open(file_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        created = fd >= 0;
        // Another copy of the game made it meanwhile.
        if (fd < 0 && errno == EEXIST) fd = ::open(file_.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
    }
    if (fd < 0) {
        openFailed_ = true;
        Report("open", ec ? ec.message() : std::string(std::strerror(errno)));
        return false;
    }
    // Anything else (a device, a pipe) would not keep the events, and reading it may not end.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        openFailed_ = true;
        Report("open", "not a regular file");
        return false;
    }
    fd_ = fd;
    // A new file's directory entry is made durable with the first events it holds.
    entryUnsynced_ = created;
    return true;
}

void FileAnalytics::CatchUp() {
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, scanned_);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) lines_ += buffer[i] == '\n';
        last_ = buffer[n - 1];
        scanned_ += n;
    }
}

bool FileAnalytics::WriteAll(const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Report("write", std::strerror(n < 0 ? errno : ENOSPC));
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void FileAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view name) {
    if (!EnsureOpen()) return;
    // Other running copies append to the same file: under the lock, counting the lines and
    // appending the next one are one step. A file system without locks still gets the line.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    CatchUp();
    // A line cut short by a crash keeps its number; the next starts on a line of its own.
    const bool cut = last_ != '\n';
    std::string line = cut ? "\n" : "";
    line += "{\"status\":";
    line += std::to_string(static_cast<int>(status));
    line += ",\"name\":\"";
    line += JsonEscape(name);
    line += "\",\"seq\":";
    line += std::to_string(lines_ + (cut ? 1 : 0) + 1);
    line += "}\n";
    const off_t at = scanned_;
    const bool written = WriteAll(line);
    if (written) {
        // Under the lock the line went where the count ended: the next catch-up need not read
        // it back.
        lines_ += cut ? 2 : 1;
        last_ = '\n';
        scanned_ += static_cast<off_t>(line.size());
    }
    ::flock(fd_, LOCK_UN);
    if (!written) return;
    unsynced_ = true;
    if (std::chrono::steady_clock::now() - synced_ >= kSyncInterval) {
        Sync();
    } else {
        // Only queues the bytes for the disk; the sync above or at close waits for them.
        ::sync_file_range(fd_, at, static_cast<off_t>(line.size()), SYNC_FILE_RANGE_WRITE);
    }
}

}  // namespace engine
