#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Plain event arguments of an ad event.
struct AdEventArgs {};
// Arguments of a failed load: the network's message.
struct AdFailedToLoadArgs {
    std::string message;
};
// A granted reward.
struct AdReward {
    std::string type;
    double amount = 0;
};

enum class AdFormat { Banner, Interstitial, Rewarded };
std::string_view AdFormatName(AdFormat format);

// An ad request; every request the game makes is a default one.
struct AdRequest {};

// One ad object of the network. Its events may be raised on any thread, at any time after the
// call that caused them; handlers must hand them over to the main thread themselves.
class Ad {
public:
    virtual ~Ad() = default;

    using Handler = std::function<void(Ad& sender, const AdEventArgs&)>;
    using FailedHandler = std::function<void(Ad& sender, const AdFailedToLoadArgs&)>;
    using RewardHandler = std::function<void(Ad& sender, const AdReward&)>;

    // Handlers; set them before the first Load.
    Handler onLoaded, onOpening, onClosed, onLeavingApplication, onStarted;
    FailedHandler onFailedToLoad;
    RewardHandler onRewarded;

    virtual AdFormat Format() const = 0;
    // Starts loading; the outcome arrives as onLoaded or onFailedToLoad.
    virtual void Load(const AdRequest& request) = 0;
    // True only when Show would display an ad now.
    virtual bool IsLoaded() const = 0;
    // Displays the loaded ad over the game (banners show once loaded).
    virtual void Show() = 0;
    // Releases the ad; no events follow.
    virtual void Destroy() = 0;
};

// The advertising network. Ids are handed over as given.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // Called once, before any ad object is made.
    virtual void Initialize(std::string_view appId) = 0;
    // A full-width banner at the bottom of the screen.
    virtual std::shared_ptr<Ad> CreateBanner(std::string_view adUnitId) = 0;
    // A fresh interstitial per call.
    virtual std::shared_ptr<Ad> CreateInterstitial(std::string_view adUnitId) = 0;
    // The one rewarded-video object of the app, the same every time.
    virtual std::shared_ptr<Ad> RewardedVideo() = 0;
    // Loads the rewarded video for this ad unit.
    virtual void LoadRewarded(const AdRequest& request, std::string_view adUnitId) = 0;
};

}  // namespace engine
