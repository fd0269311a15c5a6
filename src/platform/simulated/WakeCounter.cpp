#include "platform/simulated/WakeCounter.h"

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace engine {
namespace {

// The futex calls themselves: the standard library's wait yields the processor a few times
// before it sleeps, a system call each, which is what this class is for avoiding.
void SleepWhile(std::atomic<std::uint32_t>& word, std::uint32_t value) {
#if defined(__linux__)
    ::syscall(SYS_futex, &word, FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
#else
    word.wait(value);
#endif
}

void WakeOne(std::atomic<std::uint32_t>& word) {
#if defined(__linux__)
    ::syscall(SYS_futex, &word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
#else
    word.notify_one();
#endif
}

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void WakeCounter::Bump() {
    count_.fetch_add(1);
    // Both sides are sequentially consistent: either this sees the waiter's flag, or the waiter's
    // last check sees the new count.
    if (sleeping_.load()) WakeOne(count_);
}

std::uint32_t WakeCounter::WaitPast(std::uint32_t seen, int spins) {
    for (int i = 0; i < spins; ++i) {
        if (std::uint32_t now = count_.load(); now != seen) return now;
        Relax();
    }
    for (;;) {
        sleeping_.store(true);
        std::uint32_t now = count_.load();
        if (now != seen) {
            sleeping_.store(false);
            return now;
        }
        // Returns at once if the count moved meanwhile; a wake-up may also be spurious.
        SleepWhile(count_, seen);
        sleeping_.store(false);
    }
}

}  // namespace engine
