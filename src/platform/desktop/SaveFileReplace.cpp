#include "platform/desktop/SaveFileReplace.h"

#include <sqlite3.h>

#include <array>
#include <ctime>
#include <string_view>
#include <system_error>

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 3> kCompanions = {"-wal", "-shm", "-journal"};
// The fresh store is built under kBuilding, then renamed to kReady + stamp: from that rename on,
// the replacement is decided and a later start completes it.
constexpr std::string_view kBuilding = ".new";
constexpr std::string_view kReady = ".fresh-";
constexpr std::string_view kAside = ".corrupt-";

fs::path WithSuffix(fs::path path, std::string_view suffix) {
    path += suffix;
    return path;
}

bool SetTaken(const fs::path& name) {
    std::error_code ec;
    bool taken = fs::exists(name, ec);
    for (std::string_view companion : kCompanions) {
        taken = taken || fs::exists(WithSuffix(name, companion), ec);
    }
    return taken;
}

// A stamp no earlier replacement has used: date, time and, if needed, a count.
std::string FreeStamp(const fs::path& file) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    for (int n = 1;; ++n) {
        std::string stamp = text;
        if (n > 1) stamp += "-" + std::to_string(n);
        std::error_code ec;
        if (!SetTaken(WithSuffix(file, std::string(kAside) + stamp)) &&
            !fs::exists(WithSuffix(file, std::string(kReady) + stamp), ec)) {
            return stamp;
        }
    }
}

// Writes values into a new rollback-journal store at path; the store switches it to WAL on open.
bool BuildStore(const fs::path& path, const StoredValues& values, std::string* problem) {
    std::error_code ec;
    fs::remove(path, ec);
    fs::remove(WithSuffix(path, "-journal"), ec);
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) rc = Exec(db, "PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK) rc = Exec(db, kCreateSql);
    sqlite3_stmt* upsert = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, kUpsertSql, -1, &upsert, nullptr);
    if (rc == SQLITE_OK) {
        rc = WriteValues(db, upsert, values, problem);
    } else {
        *problem = ErrorText(db, rc);
    }
    sqlite3_finalize(upsert);
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) {
        rc = SQLITE_ERROR;
        *problem = "could not close the fresh store";
    }
    return rc == SQLITE_OK;
}

bool Rename(const fs::path& from, const fs::path& to, std::string* problem) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec && problem != nullptr) *problem = "rename " + from.string() + ": " + ec.message();
    return !ec;
}

// Moves what is left of the old set aside (companions first, so the main file is never found
// without the WAL it needs), then the fresh store into place.
bool Finish(const fs::path& file, const fs::path& ready, const fs::path& aside,
            std::string* problem) {
    std::error_code ec;
    for (std::string_view companion : kCompanions) {
        const fs::path from = WithSuffix(file, companion);
        if (fs::exists(from, ec) && !Rename(from, WithSuffix(aside, companion), problem)) {
            return false;
        }
    }
    if (fs::exists(file, ec) && !Rename(file, aside, problem)) return false;
    if (!Rename(ready, file, problem)) return false;
    SyncDirectory(file.parent_path());
    return true;
}

}  // namespace

bool ReplaceDamagedFile(const fs::path& file, const StoredValues& values, fs::path* aside,
                        std::string* problem) {
    const std::string stamp = FreeStamp(file);
    const fs::path building = WithSuffix(file, kBuilding);
    const fs::path ready = WithSuffix(file, std::string(kReady) + stamp);
    if (!BuildStore(building, values, problem)) return false;
    if (!Rename(building, ready, problem)) return false;
    SyncDirectory(file.parent_path());
    *aside = WithSuffix(file, std::string(kAside) + stamp);
    return Finish(file, ready, *aside, problem);
}

void FinishInterruptedReplace(const fs::path& file) {
    const std::string prefix = file.filename().string() + std::string(kReady);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.ends_with("-journal")) continue;
        const fs::path aside = WithSuffix(file, std::string(kAside) + name.substr(prefix.size()));
        Finish(file, entry.path(), aside, nullptr);
        return;
    }
}

}  // namespace engine
