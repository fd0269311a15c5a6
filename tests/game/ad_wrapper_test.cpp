/*
 * Checks how the ad wrapper starts the simulated network, asks for its ads, retries failed loads
 * and passes network events on to its channels. Requests are counted from the "ad" trace events,
 * while the thread tests also listen on the channels and compare the two records. Tests that
 * change the wrapper's fields or add listeners call Build, make their changes and then step,
 * because the first frame starts the components and sends the first loads. The waits are chosen
 * around the one-second check and the shorter load latency.
 */
#include "GameFixture.h"

#include <algorithm>
#include <thread>

#include "engine/core/Object.h"
#include "game/services/AdmobBackground.h"

namespace {

using nlohmann::json;
using Mode = engine::SimulatedAdNetwork::Mode;

engine::SimulatedAdNetwork::Settings Network(Mode mode) {
    engine::SimulatedAdNetwork::Settings settings;
    settings.mode = mode;
    return settings;
}

// Turns the traced ad events into short strings, so that a test can compare the whole sequence or
// count one kind.
class AdWrapperTest : public GameFixture {
protected:
    static game::AdmobBackground* Wrapper() { return game::AdmobBackground::Instance(); }

    // The "ad" events as "format action", oldest first.
    std::vector<std::string> AdActions() const {
        std::vector<std::string> found;
        for (const json& e : EventsNamed("ad")) {
            found.push_back(e["format"].get<std::string>() + " " + e["action"].get<std::string>());
        }
        return found;
    }

    // Matches the whole string, so a different action that merely begins with the same words is
    // not counted.
    long Count(const std::string& action) const {
        std::vector<std::string> all = AdActions();
        return std::count(all.begin(), all.end(), action);
    }
};

TEST_F(AdWrapperTest, StartUpInitialisesTheNetworkAndLoadsEachFormat) {
    Start({.ads = true});
    EXPECT_EQ(ads->AppId(), "rollpaint-house-app");
    // These are requests, traced in the first frame; the results arrive later, which is why the
    // loaded state is checked after another second.
    EXPECT_EQ(AdActions(),
              (std::vector<std::string>{"banner load", "interstitial load", "rewarded load"}));
    EXPECT_TRUE(engine::Log::Errors().empty());
    session->RunFor(1.0);
    EXPECT_TRUE(ads->BannerShowing());
    EXPECT_TRUE(Wrapper()->interstitial->IsLoaded());
    EXPECT_TRUE(Wrapper()->rewardedVideo->IsLoaded());
}

TEST_F(AdWrapperTest, EmptyIdsAreReportedInOrderAndLoadsAreStillRequested) {
    // Build leaves the wrapper woken but not started, so the cleared ids are what its start sees.
    // With Start the loads would already have gone out.
    Build({.ads = true});
    game::AdmobBackground* wrapper = Wrapper();
    wrapper->appId.clear();
    wrapper->adUnitIdInterstitial.clear();
    wrapper->adUnitIdRewarded.clear();
    wrapper->adUnitIdBanner.clear();
    session->Step();
    // The ids are reported in a different order from the loads below: the banner comes last here
    // and first there.
    EXPECT_EQ(engine::Log::Errors(),
              (std::vector<std::string>{"appId is empty", "adUnitIdInterstitial is empty",
                                        "adUnitIdRewarded is empty", "adUnitIdBanner is empty"}));
    EXPECT_EQ(AdActions(),
              (std::vector<std::string>{"banner load", "interstitial load", "rewarded load"}));
}

TEST_F(AdWrapperTest, NoBannerWhenSwitchedOff) {
    Build({.ads = true});
    Wrapper()->showBanner = false;
    session->Step();
    session->RunFor(2.0);
    EXPECT_EQ(Count("banner load"), 0);
    // With the switch off no banner object is made at all, while the interstitial below still
    // loads as usual.
    EXPECT_EQ(Wrapper()->banner, nullptr);
    EXPECT_FALSE(ads->BannerShowing());
    EXPECT_EQ(Count("interstitial load"), 1);
}

// An hour offline: a fresh interstitial and a rewarded load every second, and the replaced
// interstitials are released rather than piling up in the network or the scene.
TEST_F(AdWrapperTest, OfflineRetriesEverySecondWithoutGrowing) {
    Start({.ads = true, .adSettings = Network(Mode::Offline)});
    session->RunFor(60.0);
    // One load at the start and one a second give about 60 in a minute; the tolerance covers where
    // the checks fall at either end.
    EXPECT_NEAR(Count("interstitial load"), 60, 2);
    EXPECT_NEAR(Count("rewarded load"), 60, 2);
    EXPECT_EQ(Count("banner load"), 1);
    // Taken after a minute of retries, so the counts already include whatever steady retrying
    // keeps alive. After 59 more minutes they must be exactly equal, since even one object leaked
    // per retry would add thousands.
    std::size_t liveAds = ads->LiveAdCount();
    std::size_t liveObjects = engine::ObjectTable::LiveCount();

    session->RunFor(59 * 60.0);
    EXPECT_NEAR(Count("interstitial load"), 3600, 5);
    EXPECT_EQ(ads->LiveAdCount(), liveAds);
    EXPECT_EQ(engine::ObjectTable::LiveCount(), liveObjects);
}

TEST_F(AdWrapperTest, LoadedAdsAreNotReloaded) {
    Start({.ads = true});
    // Ten seconds cover about ten checks, and none of them may ask again for an ad that is ready.
    session->RunFor(10.0);
    EXPECT_EQ(Count("interstitial load"), 1);
    EXPECT_EQ(Count("rewarded load"), 1);
}

// The checks run on real time, so a paused game (time scale 0) keeps retrying.
TEST_F(AdWrapperTest, ChecksGoOnWhileTimeIsStopped) {
    Start({.ads = true, .adSettings = Network(Mode::Offline)});
    // Were the checks on scaled time, they would stop here and the counts would stay near 1.
    session->GetScene().GetClock().SetTimeScale(0);
    session->RunFor(10.0);
    EXPECT_NEAR(Count("interstitial load"), 10, 1);
    EXPECT_NEAR(Count("rewarded load"), 10, 1);
}

// Every channel the network raises, received on the thread that runs the frames, once per
// network event, from the ad object the wrapper holds for that format at the time.
class AdWrapperThreadTest : public AdWrapperTest {
protected:
    // One call of a channel listener. Whether the sender was the held ad is settled on arrival,
    // because the wrapper may replace that ad soon afterwards.
    struct Delivery {
        std::string channel;
        bool fromHeldAd;
        std::thread::id thread;
    };
    using Held = std::shared_ptr<engine::Ad> game::AdmobBackground::*;

    // Takes a pointer to the wrapper's member and not the ad itself, so each delivery is compared
    // with the ad held at that moment. An event from an interstitial already replaced is therefore
    // recorded as not from the held ad. The optional extra gets the arguments for tests that check
    // them.
    template <typename Args>
    void Record(game::AdChannel<Args>& channel, std::string name, Held held,
                std::function<void(const Args&)> extra = {}) {
        channel.AddListener([this, name, held, extra](engine::Ad& sender, const Args& args) {
            deliveries.push_back(
                {name, &sender == (Wrapper()->*held).get(), std::this_thread::get_id()});
            if (extra) extra(args);
        });
    }

    // Call after Build and before the first step: the wrapper must exist, and no load may be
    // answered before the listeners are in place.
    void RecordAll() {
        using W = game::AdmobBackground;
        W* w = Wrapper();
        Record(w->bannerLoaded, "bannerLoaded", &W::banner);
        Record(w->bannerFailedToLoad, "bannerFailedToLoad", &W::banner);
        Record(w->bannerOpening, "bannerOpening", &W::banner);
        Record(w->bannerClosed, "bannerClosed", &W::banner);
        Record(w->bannerLeavingApplication, "bannerLeavingApplication", &W::banner);
        Record(w->interstitialLoaded, "interstitialLoaded", &W::interstitial);
        Record(w->interstitialFailedToLoad, "interstitialFailedToLoad", &W::interstitial);
        Record(w->interstitialOpening, "interstitialOpening", &W::interstitial);
        Record(w->interstitialClosed, "interstitialClosed", &W::interstitial);
        Record(w->interstitialLeavingApplication, "interstitialLeavingApplication",
               &W::interstitial);
        Record(w->videoLoaded, "videoLoaded", &W::rewardedVideo);
        // Args is spelled out because it cannot be deduced from a lambda passed where a
        // std::function is expected.
        Record<engine::AdFailedToLoadArgs>(
            w->videoFailedToLoad, "videoFailedToLoad", &W::rewardedVideo,
            [this](const engine::AdFailedToLoadArgs& a) { failure = a.message; });
        Record(w->videoOpening, "videoOpening", &W::rewardedVideo);
        Record(w->videoStarted, "videoStarted", &W::rewardedVideo);
        Record(w->videoClosed, "videoClosed", &W::rewardedVideo);
        Record(w->videoLeavingApplication, "videoLeavingApplication", &W::rewardedVideo);
        Record<engine::AdReward>(w->videoRewarded, "videoRewarded", &W::rewardedVideo,
                                 [this](const engine::AdReward& r) { reward = r; });
    }

    // The channels delivered since index from, oldest first, leaving out load outcomes when
    // asked; each must have come on the main thread from the held ad.
    std::vector<std::string> DeliveredSince(std::size_t from, bool withLoads = true) const {
        // The thread and sender are checked for load outcomes too, even when these are left out of
        // the returned names.
        std::vector<std::string> names;
        for (std::size_t i = from; i < deliveries.size(); ++i) {
            const Delivery& d = deliveries[i];
            EXPECT_EQ(d.thread, mainThread) << d.channel;
            EXPECT_TRUE(d.fromHeldAd) << d.channel;
            bool load = d.channel.ends_with("Loaded") || d.channel.ends_with("FailedToLoad");
            if (withLoads || !load) names.push_back(d.channel);
        }
        return names;
    }

    // Each load the wrapper asked for is answered on a channel exactly once.
    void ExpectOneOutcomePerLoad() const {
        for (const char* format : {"banner", "interstitial", "video"}) {
            std::string prefix = format;
            long outcomes =
                std::count_if(deliveries.begin(), deliveries.end(), [&prefix](const Delivery& d) {
                    return d.channel == prefix + "Loaded" || d.channel == prefix + "FailedToLoad";
                });
            // The channels say "video" where the trace says "rewarded", so the name is changed
            // before the two counts are compared.
            std::string traced = prefix == "video" ? "rewarded" : prefix;
            EXPECT_EQ(outcomes, Count(traced + " load")) << format;
        }
    }

    // The fixture is built on the thread that runs the test and steps the frames, so this is the
    // id deliveries must carry.
    std::thread::id mainThread = std::this_thread::get_id();
    std::vector<Delivery> deliveries;
    engine::AdReward reward;
    std::string failure;
};

TEST_F(AdWrapperThreadTest, OnlineEventsReachTheirChannelsOnceOnTheMainThread) {
    engine::SimulatedAdNetwork::Settings settings;
    // Given a type and a fractional amount of its own, the reward shows that the network's values
    // reach the listener unchanged.
    settings.reward = {"gems", 3.5};
    Build({.ads = true, .adSettings = settings});
    RecordAll();
    session->Step();

    session->RunFor(0.95);  // past the load latency, before the first one-second check
    std::vector<std::string> loaded = DeliveredSince(0);
    // Sorted because the order in which the three loads are answered is not part of the check.
    std::sort(loaded.begin(), loaded.end());
    EXPECT_EQ(loaded,
              (std::vector<std::string>{"bannerLoaded", "interstitialLoaded", "videoLoaded"}));

    std::size_t from = deliveries.size();
    Wrapper()->ShowInterstitialIfLoaded();
    session->RunFor(4.1);  // the house interstitial closes itself after 4 s
    EXPECT_EQ(DeliveredSince(from),
              (std::vector<std::string>{"interstitialOpening", "interstitialClosed"}));

    from = deliveries.size();
    Wrapper()->ShowRewardedIfLoaded();
    session->RunFor(5.1);  // the video grants its reward after 5 s
    // Load outcomes are left out because the replacement for the closed interstitial may be
    // answered while the video plays.
    EXPECT_EQ(
        DeliveredSince(from, false),
        (std::vector<std::string>{"videoOpening", "videoStarted", "videoRewarded", "videoClosed"}));
    EXPECT_EQ(reward.type, "gems");
    EXPECT_EQ(reward.amount, 3.5);

    // The closed interstitial was replaced and the video reloaded; both loads were answered.
    session->RunFor(3.0);
    EXPECT_EQ(Count("interstitial load"), 2);
    EXPECT_TRUE(Wrapper()->interstitial->IsLoaded());
    EXPECT_TRUE(Wrapper()->rewardedVideo->IsLoaded());
    ExpectOneOutcomePerLoad();
    // The 6 are two interstitial and four video events; the rest is one outcome per load. A
    // repeated event, or one on a leaving-application channel, would break the sum.
    EXPECT_EQ(deliveries.size(),
              6u + static_cast<std::size_t>(Count("banner load") + Count("interstitial load") +
                                            Count("rewarded load")));
}

TEST_F(AdWrapperThreadTest, OfflineFailuresReachTheirChannelsOnceOnTheMainThread) {
    Build({.ads = true, .adSettings = Network(Mode::Offline)});
    RecordAll();
    session->Step();
    session->RunFor(0.95);
    std::vector<std::string> failed = DeliveredSince(0);
    std::sort(failed.begin(), failed.end());
    EXPECT_EQ(failed, (std::vector<std::string>{"bannerFailedToLoad", "interstitialFailedToLoad",
                                                "videoFailedToLoad"}));
    // The message comes from the arguments of the video's failure, so they are passed through
    // along with the event.
    EXPECT_EQ(failure, "No network connection");

    // Each retry fails once more, from the fresh interstitial and the one video object.
    for (int second = 0; second < 3; ++second) {
        std::size_t from = deliveries.size();
        // Starting at 0.95 s, each window holds one check and its answer: the check near 1 s is
        // answered before 1.95 s. The banner is missing from the list because it is not retried.
        session->RunFor(1.0);
        std::vector<std::string> retried = DeliveredSince(from);
        std::sort(retried.begin(), retried.end());
        EXPECT_EQ(retried,
                  (std::vector<std::string>{"interstitialFailedToLoad", "videoFailedToLoad"}));
    }
    // By now there has been one banner load and four each of the others: the first and three
    // retries.
    ExpectOneOutcomePerLoad();
}

}  // namespace
