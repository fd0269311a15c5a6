#include "platform/desktop/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>

#include "engine/services/Log.h"
#include "platform/desktop/ComposeTable.h"

namespace engine {
namespace {

std::string ErrorText(int error) { return std::system_category().message(error); }

// Waits for the child on its own thread. Chosen over a waitpid(WNOHANG) sweep on later calls
// because the sweep leaves a zombie until the next spawn, and over waitpid(-1) because that
// would steal children other parts of the process wait for. The thread only blocks in waitpid
// and ends with the child (or at once if SIGCHLD is ignored and the kernel reaps it).
void ReapInBackground(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

bool SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) {
        Log::Error("Could not start a process: no program given");
        return false;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // The child starts with no blocked signals and default dispositions, so signals this process
    // ignores or blocks (SIGPIPE, say) do not leak into the opener and the programs it runs.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t allSignals;
    sigfillset(&allSignals);
    posix_spawnattr_setsigmask(&attr, &noSignals);
    posix_spawnattr_setsigdefault(&attr, &allSignals);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> environment = EnvironmentForChildren();
    pid_t pid = 0;
    // glibc reports a failed exec (missing program, no permission) as the result here.
    const int result =
        posix_spawnp(&pid, args.front(), nullptr, &attr, args.data(), environment.data());
    posix_spawnattr_destroy(&attr);
    if (result != 0) {
        Log::Error("Could not start '" + argv.front() + "': " + ErrorText(result));
        return false;
    }
    try {
        ReapInBackground(pid);
    } catch (const std::system_error& e) {
        // The program runs; it is only left unreaped until this process ends.
        Log::Info("Could not watch '" + argv.front() + "': " + e.what());
    }
    return true;
}

void OpenUrlInBrowser(std::string_view url) { SpawnDetached({"xdg-open", std::string(url)}); }

}  // namespace engine
