#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "platform/simulated/WakeCounter.h"

namespace {

// Two threads hand a turn back and forth, as Advance and the ad network's worker do. A lost
// wake-up leaves both asleep and the test hangs; a waiter that sleeps at once (no spins) takes
// the sleeping path every time, one that spins mostly finds the count moved first.
TEST(WakeCounterThreadTest, EveryBumpReachesTheWaiterWhetherItSleepsOrSpins) {
    constexpr std::uint32_t kTurns = 2000;
    for (int spins : {0, 1000}) {
        engine::WakeCounter asked;
        engine::WakeCounter answered;
        std::thread worker([&] {
            std::uint32_t seen = 0;
            for (std::uint32_t turn = 1; turn <= kTurns; ++turn) {
                seen = asked.WaitPast(seen, 0);
                EXPECT_EQ(seen, turn);
                answered.Bump();
            }
        });
        for (std::uint32_t turn = 1; turn <= kTurns; ++turn) {
            const std::uint32_t before = answered.Value();
            asked.Bump();
            EXPECT_EQ(answered.WaitPast(before, spins), turn) << "spins " << spins;
        }
        worker.join();
        EXPECT_EQ(asked.Value(), kTurns);
        EXPECT_EQ(answered.Value(), kTurns);
    }
}

}  // namespace
