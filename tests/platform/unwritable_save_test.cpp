#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/Log.h"
#include "platform/desktop/SqlitePrefs.h"
#include "support/ScopedTempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Runs body in a child process (whose limits and user it may change) and gives what it reports
// as wrong, or nothing.
std::string InChild(const std::function<std::string()>& body) {
    int report[2];
    if (pipe(report) != 0) return "no pipe";
    const pid_t child = fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        close(report[0]);
        Log::Clear();
        const std::string failure = body();
        if (!failure.empty() && write(report[1], failure.data(), failure.size()) < 0) _exit(3);
        _exit(0);
    }
    close(report[1]);
    std::string failure;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) failure.append(buffer, n);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        failure += " (child status " + std::to_string(status) + ")";
    }
    return failure;
}

// Caps the size of every file this process writes; a write past it fails as on a full disk.
void LimitFileSize(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Permissions bind root only once it has become another user.
bool BecomeUnprivileged() { return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0); }

std::uintmax_t SizeOfFiles(const fs::path& directory) {
    std::uintmax_t size = 0;
    for (const auto& entry : fs::directory_iterator(directory)) size += entry.file_size();
    return size;
}

class UnwritableSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        chmod(dir_.c_str(), 0755);  // reachable for the unprivileged child
        Log::Clear();
    }
    void TearDown() override { Log::Clear(); }

    support::ScopedTempDir temp_{"rollpaint-unwritable"};
    const fs::path dir_ = temp_.Path();
};

// The store plays on what the file holds, keeps changes in memory, says once that progress is
// not being saved, and writes them once the disk takes them again; the file is never taken for
// damaged.
TEST_F(UnwritableSaveTest, StoredValuesStayReadableAndChangesWaitInMemory) {
    struct Case {
        const char* name;
        // Makes writes fail, in the child, before the store opens (or, if opened is set, after).
        std::function<bool(const fs::path& dir)> block;
        bool opened;
        // Lets writes through again, in the child; null when the child cannot.
        std::function<void(const fs::path& dir)> unblock;
    };
    const Case cases[] = {
        {"read-only folder",
         [](const fs::path& dir) {
             return chmod((dir / "save.db").c_str(), 0444) == 0 && chmod(dir.c_str(), 0555) == 0 &&
                    BecomeUnprivileged();
         },
         false, nullptr},
        {"disk full at start",
         [](const fs::path& dir) {
             LimitFileSize(SizeOfFiles(dir));
             return true;
         },
         false, [](const fs::path&) { LimitFileSize(RLIM_INFINITY); }},
        {"disk fills while playing",
         [](const fs::path& dir) {
             LimitFileSize(SizeOfFiles(dir));
             return true;
         },
         true, [](const fs::path&) { LimitFileSize(RLIM_INFINITY); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = dir_ / c.name;
        {
            auto store = SqlitePrefs::Open(dir, nullptr);
            ASSERT_NE(store, nullptr);
            store->SetInt("Level", 3);
            store->SetText("Language", "rus");
        }
        chmod(dir.c_str(), 0755);

        EXPECT_EQ(InChild([&c, &dir]() -> std::string {
                      if (!c.opened && !c.block(dir)) return "could not block writes";
                      std::string error;
                      auto store = SqlitePrefs::Open(dir, &error);
                      if (!store) return "no store: " + error;
                      if (c.opened && !c.block(dir)) return "could not block writes";
                      if (store->GetInt("Level") != 3) return "the stored level is not read";
                      // A large value, so that a full disk cannot take it in a free page.
                      store->SetText("Notes", std::string(64 * 1024, 'n'));
                      store->SetInt("Level", 4);
                      if (!store->HasPendingWrites()) return "a write reported as done";
                      if (store->GetInt("Level") != 4 || store->GetText("Language") != "rus") {
                          return "reads do not see the waiting write and the stored values";
                      }
                      store->RetryPendingWrites();
                      if (!store->HasPendingWrites()) return "a retry reported as done";
                      if (Log::Errors().size() != 1 ||
                          Log::Errors()[0].find("not being saved") == std::string::npos) {
                          return "want one line saying so, got " +
                                 std::to_string(Log::Errors().size()) +
                                 (Log::Errors().empty() ? "" : ": " + Log::Errors()[0]);
                      }
                      if (c.unblock) {
                          c.unblock(dir);
                          store->RetryPendingWrites();
                          if (store->HasPendingWrites()) return "still pending once unblocked";
                      }
                      return "";
                  }),
                  "");

        Log::Clear();
        auto store = SqlitePrefs::Open(dir, nullptr);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetInt("Level"), c.unblock ? 4 : 3);
        EXPECT_EQ(store->GetText("Language"), "rus");
        EXPECT_TRUE(Log::Errors().empty()) << Log::Errors()[0];
        for (const auto& entry : fs::directory_iterator(dir)) {
            EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace engine
