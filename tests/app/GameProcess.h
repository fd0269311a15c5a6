#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ScopedTempDir.h"

extern char** environ;

namespace apptest {

// What a finished run of the built game left behind.
struct GameRun {
    int exitCode = -1;
    std::string out;
    std::string err;

    // stdout as trace events, one JSON object a line; a line that is not JSON fails the test.
    std::vector<nlohmann::json> Trace() const {
        std::vector<nlohmann::json> events;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
            EXPECT_FALSE(e.is_discarded()) << line;
            if (!e.is_discarded()) events.push_back(e);
        }
        return events;
    }
};

inline std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts the built game on the source tree's content (or that of assets) with these arguments,
// in an English environment so that nothing depends on the machine's language, its XDG folders
// under home so that it never touches the user's own, with these file actions; 0 (and a test
// failure) when it cannot be started.
inline pid_t SpawnGame(const std::vector<std::string>& args, const std::filesystem::path& assets,
                       const std::filesystem::path& home,
                       const posix_spawn_file_actions_t& actions) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (name == "LANGUAGE" || name == "LANG" || name.starts_with("LC_") ||
            name == "XDG_DATA_HOME" || name == "XDG_CONFIG_HOME" || name == "XDG_CACHE_HOME" ||
            name == "ROLLPAINT_ASSETS") {
            continue;
        }
        env.push_back(entry);
    }
    env.push_back("LANG=en_US.UTF-8");
    for (const char* xdg : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.push_back(std::string(xdg) + "=" + (home / xdg).string());
    std::vector<std::string> argv{ROLLPAINT_BINARY, "--assets", assets.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> p;
        for (std::string& s : strings) p.push_back(s.data());
        p.push_back(nullptr);
        return p;
    };
    std::vector<char*> argp = pointers(argv);
    std::vector<char*> envp = pointers(env);
    pid_t pid = 0;
    if (posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) {
        ADD_FAILURE() << "cannot start " << argp[0];
        return 0;
    }
    return pid;
}

// The built game running in the background (see SpawnGame), its output caught in files under
// dir. The destructor kills a game still running.
class LiveGame {
public:
    LiveGame(const std::vector<std::string>& args, const std::filesystem::path& dir,
             const std::filesystem::path& assets = ROLLPAINT_ASSET_DIR)
        : out_(dir / "stdout.txt"), err_(dir / "stderr.txt") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_ = SpawnGame(args, assets, dir, actions);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~LiveGame() {
        if (pid_ != 0) {
            kill(pid_, SIGKILL);
            EndCode();
        }
    }
    LiveGame(const LiveGame&) = delete;
    LiveGame& operator=(const LiveGame&) = delete;

    void Signal(int signal) { kill(pid_, signal); }

    // Waits for the game to end and reads what it wrote.
    GameRun Wait() {
        GameRun run;
        if (pid_ == 0) return run;
        run.exitCode = EndCode();
        run.out = ReadAll(out_);
        run.err = ReadAll(err_);
        return run;
    }

private:
    // Waits for the game to end: its exit code, or 128 + the signal that ended it.
    int EndCode() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::filesystem::path out_;
    std::filesystem::path err_;
    pid_t pid_ = 0;
};

// A fresh temporary folder for a test's runs of the game, removed after the test.
class GameDirTest : public ::testing::Test {
protected:
    support::ScopedTempDir temp{"rollpaint-run"};
    const std::filesystem::path dir = temp.Path();
};

// Runs the built game (see SpawnGame) to its end, its output caught in files under dir.
inline GameRun RunGame(const std::vector<std::string>& args, const std::filesystem::path& dir,
                       const std::filesystem::path& assets = ROLLPAINT_ASSET_DIR) {
    return LiveGame(args, dir, assets).Wait();
}

}  // namespace apptest
