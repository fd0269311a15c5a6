#pragma once

#include <optional>

#include "engine/services/AdNetwork.h"

namespace engine {

// What is on screen of a network that leaves the drawing to the app (the simulated one): the
// full-screen ad with its countdown and close control, and the banner. Main thread only.
class AdScreen {
public:
    struct Showing {
        AdFormat format;
        // Until an interstitial closes by itself, or until a rewarded video grants its reward.
        double remainingSeconds;
        // Whether the close control is shown; CloseShowing is ignored until it is.
        bool closable;
    };

    virtual ~AdScreen() = default;

    // The full-screen ad on screen now, if any.
    virtual std::optional<Showing> CurrentlyShowing() const = 0;
    // The player pressed the close control of the full-screen ad.
    virtual void CloseShowing() = 0;
    // Whether the banner is on screen.
    virtual bool BannerShowing() const = 0;
};

}  // namespace engine
