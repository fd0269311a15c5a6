// Runs one command and prints what it cost as a whole process, start to exit: wall time, CPU
// time of all its threads, and its peak resident memory, as the kernel accounts them for the
// reaped child (wait4: ru_utime, ru_stime, and ru_maxrss, which is the VmHWM that
// /proc/PID/status showed as it exited). Integers only, so a shell script can do the sums.
// The child's output is appended to a file, so this prints one line.
//
// With --watch TEXT, the child's standard error comes through a pipe, and each time one of its
// lines starts with TEXT the wall time since the start and the CPU time so far (utime + stime
// of /proc/PID/stat, all threads) are taken too: a window of the run can then be measured
// between two lines the child prints, as it prints them, without start-up in it.
//
// Usage: floor_proc_measure [--limit SECONDS] [--watch TEXT] OUTPUT_FILE COMMAND [ARG ...]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

volatile sig_atomic_t child = 0;

// A run that hangs is killed rather than holding up the whole bench.
extern "C" void OnLimit(int) {
    if (child > 0) kill(child, SIGKILL);
}

long long Micros(const timeval& t) { return t.tv_sec * 1'000'000LL + t.tv_usec; }

long long Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1'000'000LL + t.tv_nsec / 1000;
}

// utime + stime of the whole thread group, in microseconds; -1 once it is gone.
long long ProcessCpu(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces and parentheses; the fields go on after its last ')'.
    auto close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // state .. cmajflt
    long long utime = 0, stime = 0;
    if (!(fields >> utime >> stime)) return -1;
    return (utime + stime) * 1'000'000LL / sysconf(_SC_CLK_TCK);
}

struct Mark {
    long long wall, cpu;
};

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    unsigned limit = 0;
    std::string watch;
    while (first + 1 < argc && argv[first][0] == '-' && argv[first][1] == '-') {
        if (!std::strcmp(argv[first], "--limit")) {
            limit = static_cast<unsigned>(std::atoi(argv[first + 1]));
        } else if (!std::strcmp(argv[first], "--watch")) {
            watch = argv[first + 1];
        } else {
            break;
        }
        first += 2;
    }
    if (argc < first + 2) {
        std::fprintf(stderr,
                     "usage: %s [--limit SECONDS] [--watch TEXT] OUTPUT_FILE COMMAND [ARG ...]\n",
                     argv[0]);
        return 2;
    }
    const char* output = argv[first];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_APPEND, 0644);
    int errPipe[2] = {-1, -1};
    if (!watch.empty()) {
        if (pipe2(errPipe, O_CLOEXEC) != 0) {
            std::perror("pipe");
            return 1;
        }
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    } else {
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }

    struct sigaction action {};
    action.sa_handler = &OnLimit;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);

    long long start = Now();
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, argv[first + 1], &actions, nullptr, argv + first + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        std::fprintf(stderr, "cannot start %s: %s\n", argv[first + 1], std::strerror(failed));
        return 127;
    }
    child = pid;
    if (limit > 0) alarm(limit);

    int status = 0;
    rusage usage{};
    pid_t reaped = 0;
    std::vector<Mark> marks;
    if (errPipe[0] >= 0) {
        close(errPipe[1]);
        // Copied on into the output file; done when the child's last holder of it exits.
        int copy = open(output, O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::string pending;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = read(errPipe[0], buffer, sizeof buffer)) != 0) {
            if (got < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (copy >= 0 && write(copy, buffer, static_cast<std::size_t>(got)) < 0) {
                close(copy);
                copy = -1;
            }
            pending.append(buffer, static_cast<std::size_t>(got));
            for (auto end = pending.find('\n'); end != std::string::npos;
                 end = pending.find('\n')) {
                if (std::string_view(pending).substr(0, end).starts_with(watch)) {
                    marks.push_back({Now() - start, ProcessCpu(pid)});
                }
                pending.erase(0, end + 1);
            }
        }
        close(errPipe[0]);
        if (copy >= 0) close(copy);
    }
    while ((reaped = wait4(pid, &status, 0, &usage)) < 0 && errno == EINTR) {
    }
    if (reaped != pid) {
        std::perror("wait4");
        return 1;
    }
    long long wall = Now() - start;
    alarm(0);
    long long user = Micros(usage.ru_utime), sys = Micros(usage.ru_stime);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("wall_us=%lld cpu_us=%lld user_us=%lld sys_us=%lld peak_kb=%ld exit=%d marks=%zu",
                wall, user + sys, user, sys, usage.ru_maxrss, code, marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        std::printf(" mark%zu_wall_us=%lld mark%zu_cpu_us=%lld", i + 1, marks[i].wall, i + 1,
                    marks[i].cpu);
    }
    std::printf("\n");
    return 0;
}
