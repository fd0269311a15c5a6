#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/services/AdNetwork.h"

namespace game {

// An event channel that re-publishes one kind of ad event to game listeners.
template <typename Args> class AdChannel {
public:
    using Listener = std::function<void(engine::Ad& sender, const Args& args)>;

    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }
    void Invoke(engine::Ad& sender, const Args& args) const {
        // A listener may replace the listeners; run the ones present when the event came.
        auto listeners = listeners_;
        for (const auto& l : listeners) l(sender, args);
    }

private:
    std::vector<Listener> listeners_;
};

using AdEvent = AdChannel<engine::AdEventArgs>;
using AdFailedToLoadEvent = AdChannel<engine::AdFailedToLoadArgs>;
using AdRewardEvent = AdChannel<engine::AdReward>;

// What content sets on the ad wrapper: the app and ad unit ids, and whether a banner shows.
struct AdmobBackgroundConfig {
    std::string appId;
    std::string adUnitIdInterstitial;
    std::string adUnitIdRewarded;
    std::string adUnitIdBanner;
    bool showBanner = true;
};

// The only component that talks to the ad network: initialises it, keeps a banner, an
// interstitial and a rewarded video loaded, shows them on request, and re-publishes the network's
// events on its own channels, always on the main thread.
class AdmobBackground final : public engine::Singleton<AdmobBackground>,
                              public AdmobBackgroundConfig {
public:
    std::shared_ptr<engine::Ad> banner;
    std::shared_ptr<engine::Ad> interstitial;
    std::shared_ptr<engine::Ad> rewardedVideo;

    AdEvent bannerLoaded, bannerOpening, bannerClosed, bannerLeavingApplication;
    AdFailedToLoadEvent bannerFailedToLoad;
    AdEvent interstitialLoaded, interstitialOpening, interstitialClosed,
        interstitialLeavingApplication;
    AdFailedToLoadEvent interstitialFailedToLoad;
    AdEvent videoLoaded, videoOpening, videoStarted, videoClosed, videoLeavingApplication;
    AdFailedToLoadEvent videoFailedToLoad;
    AdRewardEvent videoRewarded;

    void Start() override;
    void OnDestroy() override;

    void ShowInterstitialIfLoaded();
    void ShowRewardedIfLoaded();

private:
    void LoadBanner();
    void LoadInterstitial();
    void LoadRewardedVideo();
    engine::Routine KeepAdsLoaded();
    // Points ad's handlers at the channels, through a hand-over to the main thread.
    void Forward(engine::Ad& ad, AdEvent& loaded, AdFailedToLoadEvent& failed, AdEvent& opening,
                 AdEvent& closed, AdEvent& leaving, AdEvent* started, AdRewardEvent* rewarded);

    // Between the held interstitial's opening and its closing.
    bool interstitialOnScreen_ = false;
};

}  // namespace game
