/*
 * Answers the engine's requests for random numbers, local time, language, browser links and
 * quitting on a desktop. Screen, frame-rate and quit requests just set fields that the owner polls
 * through the getters. Random numbers come from one seeded engine, so the order of calls is part
 * of what a seed replays.
 */
#include "platform/desktop/DesktopDevice.h"

#include <cmath>
#include <ctime>
#include <utility>

#include "engine/services/CultureTime.h"
#include "engine/services/Log.h"
#include "platform/desktop/SystemLanguage.h"
#include "platform/desktop/UrlOpener.h"
#include "platform/desktop/WebUrl.h"

namespace engine {

DesktopDevice::DesktopDevice(std::uint32_t seed, std::string language,
                             std::function<double()> realTimeSeconds, UrlOpener openUrl)
    : random_(seed), language_(std::move(language)), realTimeSeconds_(std::move(realTimeSeconds)),
      openUrl_(openUrl ? std::move(openUrl) : UrlOpener(OpenUrlInBrowser)),
      startLocal_(FromTimeT(std::time(nullptr))) {}

int DesktopDevice::RandomRange(int minInclusive, int maxExclusive) {
    // An empty or reversed range returns before drawing, so it leaves the random sequence where it
    // was.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Lemire's multiply-and-reject on the raw 32-bit engine output: the standard distributions
    // differ between libstdc++ and libc++, this does not, so a seed replays on either.
    const auto range = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) -
                                                  static_cast<std::int64_t>(minInclusive));
    std::uint64_t product = static_cast<std::uint64_t>(random_()) * range;
    auto low = static_cast<std::uint32_t>(product);
    // The threshold is always below range, so a low half of at least range skips the costly
    // division.
    if (low < range) {
        // This is 2^32 mod range: for range 6 it is 4, so low halves 0 to 3 are redrawn to keep
        // the results equally likely.
        const std::uint32_t threshold = (0u - range) % range;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(random_()) * range;
            low = static_cast<std::uint32_t>(product);
        }
    }
    // With bounds -2 and 4, a draw of 3000000000 times 6 has a high half of 4, giving 2. The sum
    // is 64-bit because the offset alone may exceed an int.
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(product >> 32));
}

void DesktopDevice::SetScreenAlwaysOn(bool on) { screenAlwaysOn_ = on; }

void DesktopDevice::SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

std::string DesktopDevice::SystemLanguage() { return language_; }

void DesktopDevice::OpenUrl(std::string_view url) {
    if (!IsWebUrl(url)) {
        // Printable, so the refusal stays one line whatever the content held.
        std::string shown(url);
        // Without the cast, UTF-8 bytes would be negative where char is signed and be replaced
        // too.
        for (char& c : shown) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        }
        Log::Error("Refused to open \"" + shown + "\": only http:// and https:// addresses open");
        return;
    }
    openUrl_(url);
}

void DesktopDevice::Quit() { quitRequested_ = true; }

LocalDateTime DesktopDevice::LocalNow() {
    if (!realTimeSeconds_) return FromTimeT(std::time(nullptr));
    // NaN fails both comparisons below, so the negated test catches it as well as infinities.
    const double elapsed = std::floor(realTimeSeconds_());
    // A broken clock reading must not become an out-of-range conversion.
    if (!(elapsed >= -1e15 && elapsed <= 1e15)) return startLocal_;
    return AddSeconds(startLocal_, static_cast<std::int64_t>(elapsed));
}

Culture DesktopDevice::CurrentCulture() { return CultureFromLanguage(language_); }

}  // namespace engine
