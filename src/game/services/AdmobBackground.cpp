/*
 * Keeps a banner, an interstitial and a rewarded video supplied by the ad network and republishes
 * their events on this component's channels. Start initialises the network, then creates, wires
 * and loads each ad; a routine afterwards checks once a second and reloads what is not loaded.
 * Events pass through Relay, which moves them to the main thread and drops them if this component
 * or the ad has gone. The interstitial is replaced by a new object on each load, while the
 * rewarded video stays one object that is loaded again.
 */
#include "game/services/AdmobBackground.h"

#include "engine/core/GameObject.h"
#include "engine/loop/Engine.h"
#include "engine/services/Log.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"

namespace game {
namespace {

void TraceAd(engine::AdFormat format, std::string_view action) {
    engine::Trace::Emit("ad", {{"format", engine::AdFormatName(format)}, {"action", action}});
}

// Without a current engine there is no queue to post to, so the work runs at once on the calling
// thread.
void OnMainThread(std::function<void()> work) {
    if (engine::Engine* e = engine::Engine::Current()) {
        e->PostToMainThread(std::move(work));
    } else {
        work();
    }
}

// A handler for the network that re-raises one event on a channel on the main thread. The
// channel's owner and the sender may be gone by then; both are checked there. note, if any, lets
// the owner see the event first.
template <typename Args>
std::function<void(engine::Ad&, const Args&)>
Relay(engine::Ref<AdmobBackground> owner, AdChannel<Args>* channel,
      std::weak_ptr<engine::Ad> sender, std::string_view action,
      void (*note)(AdmobBackground&) = nullptr) {
    // The handler outlives this call, so it needs its own copy of the text behind the view.
    std::string traced(action);
    return [owner, channel, sender, traced, note](engine::Ad&, const Args& args) {
        // args is copied because the posted work may run after the network's callback has
        // returned. The sender is captured weakly: the handler is stored inside the ad, and a
        // shared pointer there would keep the ad alive for good.
        OnMainThread([owner, channel, sender, traced, note, args] {
            std::shared_ptr<engine::Ad> ad = sender.lock();
            AdmobBackground* self = owner.Get();
            // channel points into the owner, so it may be touched only after this check. The
            // locked pointer keeps the ad alive until the listeners have finished.
            if (!self || !ad) return;
            if (note) note(*self);
            if (!traced.empty()) TraceAd(ad->Format(), traced);
            channel->Invoke(*ad, args);
        });
    };
}

}  // namespace

// Empty ids are only logged and start-up goes on. The order matters: the network is initialised
// before any load, and KeepAdsLoaded starts last because it uses the interstitial and the rewarded
// video without null checks.
void AdmobBackground::Start() {
    GetGameObject().KeepAcrossLoads();
    if (appId.empty()) engine::Log::Error("appId is empty");
    if (adUnitIdInterstitial.empty()) engine::Log::Error("adUnitIdInterstitial is empty");
    if (adUnitIdRewarded.empty()) engine::Log::Error("adUnitIdRewarded is empty");
    if (adUnitIdBanner.empty()) engine::Log::Error("adUnitIdBanner is empty");
    engine::AdNetwork& network = engine::Services::GetAdNetwork();
    network.Initialize(appId);
    if (showBanner) LoadBanner();
    LoadInterstitial();
    rewardedVideo = network.RewardedVideo();
    Forward(*rewardedVideo, videoLoaded, videoFailedToLoad, videoOpening, videoClosed,
            videoLeavingApplication, &videoStarted, &videoRewarded);
    LoadRewardedVideo();
    StartRoutine(KeepAdsLoaded());
}

void AdmobBackground::Forward(engine::Ad& ad, AdEvent& loaded, AdFailedToLoadEvent& failed,
                              AdEvent& opening, AdEvent& closed, AdEvent& leaving, AdEvent* started,
                              AdRewardEvent* rewarded) {
    engine::Ref<AdmobBackground> self(this);
    // The weak reference is taken from the member for this format, not from the ad parameter. The
    // caller must therefore store the ad in that member first, or its events would be tied to a
    // different object or to none.
    std::weak_ptr<engine::Ad> sender = ad.Format() == engine::AdFormat::Banner ? banner
                                       : ad.Format() == engine::AdFormat::Interstitial
                                           ? interstitial
                                           : rewardedVideo;
    ad.onLoaded = Relay(self, &loaded, sender, "loaded");
    ad.onFailedToLoad = Relay(self, &failed, sender, "failed");
    ad.onOpening = Relay(self, &opening, sender, "");
    ad.onClosed = Relay(self, &closed, sender, "closed");
    ad.onLeavingApplication = Relay(self, &leaving, sender, "");
    // Banner and interstitial callers pass null for these two channels, which leaves the handlers
    // unset.
    if (started) ad.onStarted = Relay(self, started, sender, "");
    if (rewarded) ad.onRewarded = Relay(self, rewarded, sender, "rewarded");
    // Replaces two handlers set above with versions that also maintain interstitialOnScreen_. The
    // flag changes in the main-thread part of the relay, before the channel's listeners run, so
    // they see the new value.
    if (ad.Format() == engine::AdFormat::Interstitial) {
        ad.onOpening = Relay(self, &opening, sender, "",
                             [](AdmobBackground& w) { w.interstitialOnScreen_ = true; });
        ad.onClosed = Relay(self, &closed, sender, "closed",
                            [](AdmobBackground& w) { w.interstitialOnScreen_ = false; });
    }
}

void AdmobBackground::LoadBanner() {
    // Stored before Forward, which reads this member, and loaded last so that no early event
    // misses its handler.
    banner = engine::Services::GetAdNetwork().CreateBanner(adUnitIdBanner);
    Forward(*banner, bannerLoaded, bannerFailedToLoad, bannerOpening, bannerClosed,
            bannerLeavingApplication, nullptr, nullptr);
    TraceAd(engine::AdFormat::Banner, "load");
    banner->Load(engine::AdRequest{});
}

void AdmobBackground::LoadInterstitial() {
    // The replaced interstitial is released: nothing listens to it any more. Each new one needs
    // its own handlers, set before its first load.
    interstitial = engine::Services::GetAdNetwork().CreateInterstitial(adUnitIdInterstitial);
    Forward(*interstitial, interstitialLoaded, interstitialFailedToLoad, interstitialOpening,
            interstitialClosed, interstitialLeavingApplication, nullptr, nullptr);
    TraceAd(engine::AdFormat::Interstitial, "load");
    interstitial->Load(engine::AdRequest{});
}

void AdmobBackground::LoadRewardedVideo() {
    TraceAd(engine::AdFormat::Rewarded, "load");
    engine::Services::GetAdNetwork().LoadRewarded(engine::AdRequest{}, adUnitIdRewarded);
}

engine::Routine AdmobBackground::KeepAdsLoaded() {
    while (true) {
        // Waiting first gives the requests made in Start a second before the first check.
        co_await engine::WaitForSecondsRealtime{1};
        // One on screen is not loaded either, but replacing it would drop its closing.
        if (!interstitial->IsLoaded() && !interstitialOnScreen_) LoadInterstitial();
        if (!rewardedVideo->IsLoaded()) LoadRewardedVideo();
    }
}

void AdmobBackground::ShowInterstitialIfLoaded() {
    // The pointer is null until Start has created the ad, so an earlier call does nothing.
    if (!interstitial || !interstitial->IsLoaded()) return;
    TraceAd(engine::AdFormat::Interstitial, "show");
    interstitial->Show();
}

void AdmobBackground::ShowRewardedIfLoaded() {
    if (!rewardedVideo || !rewardedVideo->IsLoaded()) return;
    TraceAd(engine::AdFormat::Rewarded, "show");
    rewardedVideo->Show();
}

// The null checks cover a component destroyed before Start and a banner that was switched off. The
// rewarded video was obtained from the network rather than created here, and is not destroyed.
void AdmobBackground::OnDestroy() {
    if (banner) banner->Destroy();
    if (interstitial) interstitial->Destroy();
}

}  // namespace game
