/*
 * Steps the test clock and serves random draws from a scripted queue.
 */
#include "support/TestDevice.h"

#include "engine/services/CultureTime.h"

namespace engine {

void TestDevice::Advance(std::int64_t seconds) { now = AddSeconds(now, seconds); }

int TestDevice::RandomRange(int minInclusive, int maxExclusive) {
    // Recorded before the empty check, so fallback draws are listed too.
    randomCalls.emplace_back(minInclusive, maxExclusive);
    if (randomValues.empty()) return minInclusive;
    const int value = randomValues.front();
    randomValues.pop_front();
    return value;
}

}  // namespace engine
