#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

// A count that one thread moves on and one other thread waits to see move: the two sides of a
// hand-off. The waiter may check a number of times before it sleeps, and the mover makes the
// system call that wakes it only when it does sleep, so a hand-off to a waiter that is still
// checking costs no system call on either side.
class WakeCounter {
public:
    // Moves the count on by one and wakes the waiter if it sleeps.
    void Bump();
    // Returns the count once it is no longer seen, checking it up to spins times before
    // sleeping until it moves. One thread waits at a time.
    std::uint32_t WaitPast(std::uint32_t seen, int spins);
    std::uint32_t Value() const { return count_.load(); }

private:
    std::atomic<std::uint32_t> count_{0};
    // Set by the waiter before its last check and its sleep; the mover wakes it only then.
    std::atomic<bool> sleeping_{false};
};

}  // namespace engine
