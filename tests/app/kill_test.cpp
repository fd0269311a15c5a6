#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/services/Log.h"
#include "platform/desktop/SqlitePrefs.h"
#include "support/ScopedTempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The built game playing on its own in the background, its trace read line by line as it comes.
class RunningGame {
public:
    explicit RunningGame(const fs::path& data) {
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> args = {ROLLPAINT_BINARY, "--assets",   ROLLPAINT_ASSET_DIR,
                                         "--headless",     "--trace",    "--autoplay",
                                         "100000",         "--data-dir", data.string()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        out_ = out[0];
    }
    ~RunningGame() {
        Kill();
        if (out_ >= 0) close(out_);
    }

    bool Started() const { return pid_ > 0; }

    // The next whole trace line; nothing at the end of the output or after a long silence.
    std::optional<std::string> NextLine() {
        for (;;) {
            if (std::size_t end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd wait{out_, POLLIN, 0};
            if (poll(&wait, 1, 60'000) <= 0) return std::nullopt;
            char chunk[4096];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Ends the game at once; the exit status, or -1 when it was gone already.
    int Kill() {
        if (pid_ <= 0) return -1;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

// The last Level the trace says is on the disk, from the line, if it says so.
std::optional<int> SavedLevel(const std::string& line) {
    const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
    if (e.is_discarded() || e["event"] != "save" || e["key"] != "Level") return std::nullopt;
    return e["value"].get<int>();
}

std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "could not open";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// The game is killed at random points while it plays and saves, over and over on one save
// folder: every write the trace reported as saved is still there at the next start, and the file
// is never damaged. ROLLPAINT_KILL_TRIALS sets how many kills (a longer run by hand).
TEST(KillTest, NoReportedSaveIsLostAndNoFileIsDamaged) {
    const char* trialsSetting = std::getenv("ROLLPAINT_KILL_TRIALS");
    const int trials = trialsSetting ? std::atoi(trialsSetting) : 12;
    const support::ScopedTempDir temp("rollpaint-kill");
    const fs::path data = temp.Path() / "data";
    std::mt19937 random(std::random_device{}());

    int lost = 0;
    int damaged = 0;
    int acknowledged = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        std::optional<int> reported;
        {
            RunningGame game(data);
            ASSERT_TRUE(game.Started());
            // Past a few saves, then anywhere: mid-frame, mid-write, mid-sync.
            const int savesBeforeKill = std::uniform_int_distribution<int>(1, 6)(random);
            for (int seen = 0; seen < savesBeforeKill;) {
                std::optional<std::string> line = game.NextLine();
                ASSERT_TRUE(line) << "the game stopped before its saves";
                if (std::optional<int> level = SavedLevel(*line)) {
                    reported = level;
                    ++seen;
                    ++acknowledged;
                }
            }
            usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
            const int status = game.Kill();
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            // Lines written before the kill landed were reported too.
            while (std::optional<std::string> line = game.NextLine()) {
                if (std::optional<int> level = SavedLevel(*line)) {
                    reported = level;
                    ++acknowledged;
                }
            }
        }

        if (IntegrityCheck(data / "save.db") != "ok") ++damaged;
        engine::Log::Clear();
        std::string error;
        auto store = engine::SqlitePrefs::Open(data, &error);
        ASSERT_NE(store, nullptr) << error;
        const std::optional<std::int32_t> level = store->GetInt("Level");
        // The save right after the last reported one may have landed unreported.
        if (!level || *level < *reported || *level > *reported + 1) {
            ++lost;
            ADD_FAILURE() << "reported Level " << *reported << ", stored "
                          << (level ? std::to_string(*level) : "nothing");
        }
        EXPECT_TRUE(engine::Log::Errors().empty()) << engine::Log::Errors()[0];
    }
    for (const auto& entry : fs::directory_iterator(data)) {
        EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos);
    }
    std::printf("%d kills, %d reported saves, %d lost, %d damaged files, reached Level %d\n",
                trials, acknowledged, lost, damaged,
                engine::SqlitePrefs::Open(data, nullptr)->GetInt("Level").value_or(-1));
    EXPECT_EQ(damaged, 0);
}

}  // namespace
