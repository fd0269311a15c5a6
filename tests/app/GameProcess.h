#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// Runs the built game on the source tree's content (or that of assets) with these arguments, its
// output caught in files under dir, in an English environment so that nothing depends on the
// machine's language.
inline GameRun RunGame(const std::vector<std::string>& args, const std::filesystem::path& dir,
                       const std::filesystem::path& assets = ROLLPAINT_ASSET_DIR) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (name == "LANGUAGE" || name == "LANG" || name.starts_with("LC_") ||
            name == "ROLLPAINT_ASSETS") {
            continue;
        }
        env.push_back(entry);
    }
    env.push_back("LANG=en_US.UTF-8");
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
    std::filesystem::path out = dir / "stdout.txt";
    std::filesystem::path err = dir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    GameRun run;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << argp[0];
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
}

}  // namespace apptest
