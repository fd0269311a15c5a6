#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Analytics.h"

namespace engine {

// Progression events kept in the data directory as JSON lines, analytics.jsonl, one object per
// event: {"status":2,"name":"Level1","seq":7}. seq is the line's number in the file, so it counts
// on across runs and stays unique among several running copies sharing the file (each appends
// under a lock on it, held only for the append). Each event is written before ProgressionEvent
// returns, so it survives the process being killed, and its write-out to the disk is started
// then without waiting for it. The file is synced (a wait for the disk) by the first event a
// second or more after the last sync and when the store closes: a power cut may lose the events
// of the moments before it, never number two lines alike. A store that cannot be written logs one
// error line and drops events from then on; the game goes on. One instance is used from one
// thread at a time.
class FileAnalytics final : public Analytics {
public:
    // Nothing touches the disk until Initialize or the first event.
    static std::unique_ptr<FileAnalytics> Open(const std::filesystem::path& directory);

    FileAnalytics(const FileAnalytics&) = delete;
    FileAnalytics& operator=(const FileAnalytics&) = delete;
    ~FileAnalytics() override;

    const std::filesystem::path& File() const { return file_; }

    // Opens the file, creating the directory and the file as needed.
    void Initialize() override;
    // Events sent before Initialize open the file themselves: the game only sends them after a
    // player action, and none may be lost.
    void ProgressionEvent(ProgressionStatus status, std::string_view name) override;

private:
    explicit FileAnalytics(std::filesystem::path file);

    bool EnsureOpen();
    // Counts the lines other copies appended since the last look; this copy counts its own as it
    // writes them.
    void CatchUp();
    bool WriteAll(const std::string& bytes);
    void Sync();
    void Report(std::string_view action, std::string_view reason);

    std::filesystem::path file_;
    int fd_ = -1;
    bool openFailed_ = false;  // not retried: one error line per store
    bool reported_ = false;
    // What CatchUp has read: lines ended, the last byte, how far.
    std::uint64_t lines_ = 0;
    char last_ = '\n';
    off_t scanned_ = 0;
    // Written bytes not yet synced, and when the last sync was.
    bool unsynced_ = false;
    bool entryUnsynced_ = false;  // the file is new and its directory entry not yet synced
    std::chrono::steady_clock::time_point synced_;
};

}  // namespace engine
