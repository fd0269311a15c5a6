#include "platform/desktop/FileAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "engine/services/Log.h"
#include "engine/services/Trace.h"

namespace engine {

namespace fs = std::filesystem;

std::unique_ptr<FileAnalytics> FileAnalytics::Open(const fs::path& directory) {
    return std::unique_ptr<FileAnalytics>(new FileAnalytics(directory / "analytics.jsonl"));
}

FileAnalytics::FileAnalytics(fs::path file) : file_(std::move(file)) {}

FileAnalytics::~FileAnalytics() {
    if (fd_ >= 0) ::close(fd_);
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
    // Continue the numbering of earlier runs.
    std::uint64_t lines = 0;
    char last = '\n';
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i)
            if (buffer[i] == '\n') ++lines;
        last = buffer[n - 1];
    }
    needsNewline_ = last != '\n';
    nextSeq_ = lines + (needsNewline_ ? 1 : 0) + 1;
    // Make a newly created file's directory entry durable too.
    int dir = created ? ::open(file_.parent_path().empty() ? "." : file_.parent_path().c_str(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                      : -1;
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    fd_ = fd;
    return true;
}

bool FileAnalytics::WriteAll(const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A cut-short line still takes its number when the file is next opened.
            if (p != bytes.data()) {
                needsNewline_ = p[-1] != '\n';
                if (needsNewline_) ++nextSeq_;
            }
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
    std::string line = needsNewline_ ? "\n" : "";
    line += "{\"status\":";
    line += std::to_string(static_cast<int>(status));
    line += ",\"name\":\"";
    line += JsonEscape(name);
    line += "\",\"seq\":";
    line += std::to_string(nextSeq_);
    line += "}\n";
    if (!WriteAll(line)) return;
    needsNewline_ = false;
    ++nextSeq_;
    if (::fsync(fd_) != 0) Report("sync", std::strerror(errno));
}

}  // namespace engine
