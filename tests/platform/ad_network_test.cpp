/*
 * Checks a simulated ad network whose loads, shows and closes happen on a clock that the caller
 * moves with Advance. AdScript supplies the clock for most tests: requests are made between
 * frames, At or RunTo moves time on, the handlers note each event, and Take hands over the log and
 * empties it. RunSession instead drives the network from the engine's frame hook, so that whole
 * runs can be compared. By default the handlers run on the network's own thread, and the log is
 * read right after Advance without a lock, so the tests count on the handlers having finished when
 * Advance returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backends/headless/HeadlessBackend.h"
#include "engine/core/Scene.h"
#include "engine/loop/Engine.h"
#include "platform/simulated/SimulatedAdNetwork.h"

namespace engine {
namespace {

using Mode = SimulatedAdNetwork::Mode;
using Settings = SimulatedAdNetwork::Settings;
using Lines = std::vector<std::string>;

// Only the mode changes. The times expected in the tests rest on the default latency and ad
// lengths.
Settings WithMode(Mode mode) {
    Settings settings;
    settings.mode = mode;
    return settings;
}

std::string Format(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Gives every handler of an ad a function that receives the event's name.
void Watch(Ad& ad, const std::function<void(const std::string&)>& note) {
    // Each handler keeps its own copy of note. The reference may be to a temporary that is gone
    // once Watch returns, long before an event comes. A test may assign a handler again
    // afterwards, and its events then no longer reach note.
    ad.onLoaded = [note](Ad&, const AdEventArgs&) { note("loaded"); };
    ad.onOpening = [note](Ad&, const AdEventArgs&) { note("opening"); };
    ad.onStarted = [note](Ad&, const AdEventArgs&) { note("started"); };
    ad.onClosed = [note](Ad&, const AdEventArgs&) { note("closed"); };
    ad.onLeavingApplication = [note](Ad&, const AdEventArgs&) { note("leaving"); };
    ad.onFailedToLoad = [note](Ad&, const AdFailedToLoadArgs& e) {
        note("failed(" + e.message + ")");
    };
    ad.onRewarded = [note](Ad&, const AdReward& r) {
        note("rewarded(" + r.type + " " + Format("%g", r.amount) + ")");
    };
}

// Drives a network as the engine does, one Advance per frame at the frame's time, and logs each
// event as "<frame time> <label>:<event>" along with the thread that raised it.
class AdScript {
public:
    explicit AdScript(const Settings& settings = {}) : net(settings) {}

    void Watch(Ad& ad, const std::string& label) {
        // The qualifier is needed because the member function hides the free function of the same
        // name. The handler keeps a pointer to this script, so the script must stay in place while
        // events can come.
        engine::Watch(ad, [this, label](const std::string& what) {
            threads_.insert(std::this_thread::get_id());
            log_.push_back(Format("%.1f ", now_) + label + ":" + what);
        });
    }
    // One frame at time t.
    void At(double t) {
        // Set before Advance, because the handlers that run during it stamp their lines with this
        // time.
        now_ = t;
        net.Advance(t);
    }
    // Frames every 0.1 s after the current time, up to and including t.
    void RunTo(double t) {
        // Counts whole tenths instead of adding 0.1 again and again, so rounding errors do not
        // build up and 0.8 is the same number each time. A time that is not later than the current
        // one gives no frames.
        for (long k = std::lround(now_ * 10) + 1; k <= std::lround(t * 10); ++k) At(k / 10.0);
    }
    // Leaves an empty log behind, so the next call returns only what came since.
    Lines Take() { return std::exchange(log_, {}); }
    const std::set<std::thread::id>& Threads() const { return threads_; }

    SimulatedAdNetwork net;

private:
    double now_ = 0;
    Lines log_;
    std::set<std::thread::id> threads_;
};

// Banners and interstitials are made new on each call, while the rewarded video is one ad that the
// network shares out.
std::shared_ptr<Ad> Make(SimulatedAdNetwork& net, AdFormat format) {
    switch (format) {
    case AdFormat::Banner: return net.CreateBanner("banner-unit");
    case AdFormat::Interstitial: return net.CreateInterstitial("interstitial-unit");
    case AdFormat::Rewarded: return net.RewardedVideo();
    }
    return nullptr;
}

constexpr AdFormat kFormats[] = {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded};

TEST(SimulatedAdNetworkTest, LoadIsAnsweredOnceAfterTheLatencyAccordingToTheMode) {
    struct Case {
        Mode mode;
        const char* answer;
        bool loaded;
    };
    const Case cases[] = {
        {Mode::Online, "loaded", true},
        {Mode::Offline, "failed(No network connection)", false},
        {Mode::Fail, "failed(No fill)", false},
    };
    for (const Case& c : cases) {
        for (AdFormat format : kFormats) {
            SCOPED_TRACE(std::string(c.answer) + " " + std::string(AdFormatName(format)));
            AdScript script(WithMode(c.mode));
            std::shared_ptr<Ad> ad = Make(script.net, format);
            EXPECT_EQ(ad->Format(), format);
            script.Watch(*ad, "ad");
            // Sets the clock first, so that the request counts from 0.
            script.At(0.0);
            ad->Load({});
            // The latency is 0.8 s, so the first seven frames are silent and the eighth brings the
            // answer.
            script.RunTo(0.7);
            EXPECT_EQ(script.Take(), Lines{});
            EXPECT_FALSE(ad->IsLoaded());
            script.RunTo(0.8);
            EXPECT_EQ(script.Take(), Lines{std::string("0.8 ad:") + c.answer});
            EXPECT_EQ(ad->IsLoaded(), c.loaded);
            // A banner is on screen as soon as it has loaded, with no call to Show.
            EXPECT_EQ(script.net.BannerShowing(), c.loaded && format == AdFormat::Banner);
            // Well past the answer, to see that it is not given a second time.
            script.RunTo(5.0);
            EXPECT_EQ(script.Take(), Lines{});
        }
    }
}

TEST(SimulatedAdNetworkTest, InterstitialOpensOnTheNextFrameAndClosesByItself) {
    AdScript script;
    std::shared_ptr<Ad> ad = script.net.CreateInterstitial("unit");
    script.Watch(*ad, "i");
    script.At(0.0);
    ad->Show();  // not loaded yet: nothing
    ad->Load({});
    script.RunTo(1.0);
    EXPECT_EQ(script.Take(), Lines{"0.8 i:loaded"});
    EXPECT_EQ(script.net.CurrentlyShowing(), std::nullopt);

    // Show only files the request. The handler runs in the next Advance, at 1.1.
    ad->Show();
    script.RunTo(1.1);
    EXPECT_EQ(script.Take(), Lines{"1.1 i:opening"});
    EXPECT_FALSE(ad->IsLoaded());
    std::optional<SimulatedAdNetwork::Showing> showing = script.net.CurrentlyShowing();
    ASSERT_TRUE(showing.has_value());
    EXPECT_EQ(showing->format, AdFormat::Interstitial);
    // The ad counts from the request at 1.0 and lasts 4 s, so at 1.1 there are 5.0 - 1.1 = 3.9 s
    // left.
    EXPECT_NEAR(showing->remainingSeconds, 3.9, 1e-9);
    EXPECT_TRUE(showing->closable);

    ad->Show();  // shown already: nothing
    script.RunTo(4.9);
    EXPECT_EQ(script.Take(), Lines{});
    script.RunTo(5.0);
    EXPECT_EQ(script.Take(), Lines{"5.0 i:closed"});
    EXPECT_EQ(script.net.CurrentlyShowing(), std::nullopt);
    EXPECT_FALSE(ad->IsLoaded());
    EXPECT_FALSE(script.net.BannerShowing());
}

TEST(SimulatedAdNetworkTest, RewardedVideoGrantsItsRewardAtTheEndThenNeedsReloading) {
    AdScript script;
    std::shared_ptr<Ad> ad = script.net.RewardedVideo();
    EXPECT_EQ(script.net.RewardedVideo(), ad);
    script.Watch(*ad, "rv");
    script.At(0.0);
    script.net.LoadRewarded({}, "unit");
    script.RunTo(1.0);
    ad->Show();
    script.RunTo(3.0);
    std::optional<SimulatedAdNetwork::Showing> showing = script.net.CurrentlyShowing();
    ASSERT_TRUE(showing.has_value());
    EXPECT_EQ(showing->format, AdFormat::Rewarded);
    // The video lasts 5 s from 1.0, so at 3.0 it has 3 s to go.
    EXPECT_NEAR(showing->remainingSeconds, 3.0, 1e-9);
    script.RunTo(6.0);
    // The order counts: the reward comes before the close, though both fall on the same frame.
    EXPECT_EQ(script.Take(), (Lines{"0.8 rv:loaded", "1.1 rv:opening", "1.1 rv:started",
                                    "6.0 rv:rewarded(coins 1)", "6.0 rv:closed"}));
    EXPECT_EQ(script.net.CurrentlyShowing(), std::nullopt);
    EXPECT_FALSE(ad->IsLoaded());

    // Showing used up the loaded video, so this call does nothing until another load is answered.
    ad->Show();
    script.RunTo(6.5);
    EXPECT_EQ(script.Take(), Lines{});
    // Requested at 6.5, so the answer comes at 6.5 + 0.8 = 7.3.
    script.net.LoadRewarded({}, "unit");
    script.RunTo(8.0);
    EXPECT_EQ(script.Take(), Lines{"7.3 rv:loaded"});
    EXPECT_EQ(script.net.RewardedVideo(), ad);
}

TEST(SimulatedAdNetworkTest, CloseShowingEndsTheAdEarlyWithoutReward) {
    struct Case {
        const char* name;
        AdFormat format;
        double closeDelay;
        bool closableAtTwo;
        Lines events;
    };
    // In the first two cases the close asked for at 2.0 takes effect at 2.1, and the video gives
    // no reward. In the third the ad may be closed only 2 s after opening at 1.0, so the request
    // at 2.0 is ignored and the ad runs its 4 s to 5.0.
    const Case cases[] = {
        {"interstitial",
         AdFormat::Interstitial,
         0,
         true,
         {"0.8 ad:loaded", "1.1 ad:opening", "2.1 ad:closed"}},
        {"rewarded",
         AdFormat::Rewarded,
         0,
         true,
         {"0.8 ad:loaded", "1.1 ad:opening", "1.1 ad:started", "2.1 ad:closed"}},
        {"interstitial before its close control shows",
         AdFormat::Interstitial,
         2,
         false,
         {"0.8 ad:loaded", "1.1 ad:opening", "5.0 ad:closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.closeDelaySeconds = c.closeDelay;
        AdScript script(settings);
        std::shared_ptr<Ad> ad = Make(script.net, c.format);
        script.Watch(*ad, "ad");
        script.At(0.0);
        ad->Load({});
        script.RunTo(1.0);
        ad->Show();
        script.RunTo(2.0);
        ASSERT_TRUE(script.net.CurrentlyShowing().has_value());
        EXPECT_EQ(script.net.CurrentlyShowing()->closable, c.closableAtTwo);
        script.net.CloseShowing();
        script.RunTo(10.0);
        EXPECT_EQ(script.Take(), c.events);
        EXPECT_EQ(script.net.CurrentlyShowing(), std::nullopt);
        EXPECT_FALSE(ad->IsLoaded());
    }
}

TEST(SimulatedAdNetworkTest, EveryEventComesFromTheNetworksOwnThread) {
    for (Mode mode : {Mode::Online, Mode::Offline}) {
        AdScript script(WithMode(mode));
        std::vector<std::shared_ptr<Ad>> ads;
        script.At(0.0);
        for (AdFormat format : kFormats) {
            ads.push_back(Make(script.net, format));
            script.Watch(*ads.back(), std::string(AdFormatName(format)));
            ads.back()->Load({});
        }
        script.RunTo(1.0);
        // The third format is the rewarded video. Offline it never loaded, so Show does nothing.
        ads[2]->Show();
        script.RunTo(7.0);
        // Online there are three loads, then the video's opening, start, reward and close, seven
        // in all. Offline there are just the three failures.
        EXPECT_EQ(script.Take().size(), mode == Mode::Online ? 7u : 3u);
        ASSERT_EQ(script.Threads().size(), 1u);
        EXPECT_NE(*script.Threads().begin(), std::this_thread::get_id());
    }
}

TEST(SimulatedAdNetworkTest, HandlersMayCallBackIntoTheNetwork) {
    AdScript script;
    std::shared_ptr<Ad> ad = script.net.CreateInterstitial("unit");
    script.Watch(*ad, "i");
    Lines seen;
    // Takes the place of the handler set by Watch, which is why no "closed" line appears in the
    // log below.
    ad->onClosed = [&](Ad& sender, const AdEventArgs&) {
        script.net.Advance(1000.0);  // ignored on the network's thread rather than a deadlock
        // The ad must already be off the screen when its close is reported.
        seen.push_back(script.net.CurrentlyShowing() ? "still showing" : "closed");
        sender.Load({});
    };
    script.At(0.0);
    ad->Load({});
    script.RunTo(1.0);
    ad->Show();
    // A request made by a handler dates from the event that made it (5.0), not from the frame
    // that raised the event (5.05).
    script.RunTo(4.9);
    script.At(5.05);
    // Counted from 5.0, the answer is due at 5.8, on this very frame. Counted from 5.05 it would
    // be due at 5.85, and the log would lack its last line.
    script.At(5.8);
    EXPECT_EQ(script.Take(), (Lines{"0.8 i:loaded", "1.1 i:opening", "5.8 i:loaded"}));
    EXPECT_EQ(seen, Lines{"closed"});
}

TEST(SimulatedAdNetworkTest, DestroyedAdsRaiseNothingMoreAndAreForgotten) {
    AdScript script;
    std::shared_ptr<Ad> loading = script.net.CreateInterstitial("unit");
    std::shared_ptr<Ad> showing = script.net.CreateInterstitial("unit");
    std::shared_ptr<Ad> banner = script.net.CreateBanner("unit");
    std::shared_ptr<Ad> rewarded = script.net.RewardedVideo();
    // The ads are about to be destroyed in different states: one waiting for an answer, one on
    // screen, one showing as a banner and one never loaded.
    for (const auto& ad : {loading, showing, banner, rewarded}) script.Watch(*ad, "ad");
    EXPECT_EQ(script.net.LiveAdCount(), 4u);
    script.At(0.0);
    showing->Load({});
    banner->Load({});
    script.RunTo(1.0);
    EXPECT_TRUE(script.net.BannerShowing());
    showing->Show();
    script.RunTo(2.0);
    script.Take();

    // Asked for at 2.0 and due at 2.8, so the Destroy at 2.5 comes while the answer is still
    // pending.
    loading->Load({});
    script.RunTo(2.5);
    loading->Destroy();
    showing->Destroy();
    banner->Destroy();
    rewarded->Destroy();
    // Called twice on purpose: the second call must change nothing.
    rewarded->Destroy();
    EXPECT_EQ(script.net.LiveAdCount(), 0u);
    EXPECT_EQ(script.net.CurrentlyShowing(), std::nullopt);
    EXPECT_FALSE(script.net.BannerShowing());
    for (const auto& ad : {loading, showing, banner, rewarded}) {
        ad->Load({});
        ad->Show();
        EXPECT_FALSE(ad->IsLoaded());
    }
    // Runs past 2.8, when the load would have been answered, and 5.0, when the interstitial would
    // have closed.
    script.RunTo(10.0);
    EXPECT_EQ(script.Take(), Lines{});

    // The app's one rewarded video is replaced once destroyed.
    std::shared_ptr<Ad> fresh = script.net.RewardedVideo();
    // The old ad is still held here, so the new one cannot have the same address by chance.
    EXPECT_NE(fresh, rewarded);
    EXPECT_EQ(script.net.RewardedVideo(), fresh);
}

TEST(SimulatedAdNetworkTest, MisuseIsHarmless) {
    // Held by pointer so that the network can be destroyed halfway through while the ad lives on.
    auto script = std::make_unique<AdScript>();
    std::shared_ptr<Ad> ad = script->net.CreateInterstitial("unit");
    script->Watch(*ad, "i");
    script->net.CloseShowing();  // nothing on screen
    script->At(2.0);
    // The load dates from 2.0 and is due at 2.8. Had the step back to 1.0 moved the clock, the
    // times that follow would not fit.
    ad->Load({});
    script->At(1.0);  // backwards: the clock stays at 2.0
    script->At(2.7);
    EXPECT_EQ(script->Take(), Lines{});
    script->At(2.8);
    EXPECT_EQ(script->Take(), Lines{"2.8 i:loaded"});
    ad->Show();
    ad->Show();
    // Neither the second Show nor a time that is not a number may disturb the opening, which comes
    // once.
    script->net.Advance(std::nan(""));
    script->At(3.0);
    EXPECT_EQ(script->Take(), Lines{"3.0 i:opening"});

    // An ad kept after its network is gone stays safe to use.
    script.reset();
    ad->Load({});
    ad->Show();
    EXPECT_FALSE(ad->IsLoaded());
    ad->Destroy();
}

TEST(SimulatedAdNetworkTest, AnHourOfReplacedInterstitialsOfflineKeepsNothingAlive) {
    AdScript script(WithMode(Mode::Offline));
    int failures = 0;
    std::size_t mostLive = 0;
    std::shared_ptr<Ad> current;
    // An hour in quarter-second frames, with a new ad every fourth one. The last frame makes none;
    // it only delivers the answer to the ad made at 3599 s, so 3600 ads give 3600 failures.
    for (int frame = 0; frame <= 3600 * 4; ++frame) {
        script.At(frame / 4.0);
        if (frame % 4 == 0 && frame < 3600 * 4) {
            current = script.net.CreateInterstitial("unit");  // the previous one is dropped
            current->onFailedToLoad = [&failures](Ad&, const AdFailedToLoadArgs&) { ++failures; };
            current->Load({});
        }
        mostLive = std::max(mostLive, script.net.LiveAdCount());
    }
    EXPECT_EQ(failures, 3600);
    // Leaves room for the current ad and one just dropped, but not for a growing pile.
    EXPECT_LE(mostLive, 2u);
    current.reset();
    // One more frame, in which the network can let go of the ad released above.
    script.At(3601.0);
    EXPECT_EQ(script.net.LiveAdCount(), 0u);
}

TEST(SimulatedAdNetworkTest, FillRateIsDrawnFromTheSeed) {
    auto fills = [](std::uint64_t seed) {
        Settings settings;
        settings.fillRate = 0.5;
        settings.seed = seed;
        AdScript script(settings);
        std::shared_ptr<Ad> ad = script.net.CreateInterstitial("unit");
        std::string pattern;
        script.At(0.0);
        ad->onLoaded = [&pattern](Ad&, const AdEventArgs&) { pattern += '1'; };
        ad->onFailedToLoad = [&pattern](Ad&, const AdFailedToLoadArgs& e) {
            // A failure for any other reason leaves a question mark, which the check below would
            // find.
            pattern += e.message == "No fill" ? '0' : '?';
        };
        for (int i = 0; i < 400; ++i) {
            ad->Load({});
            // The frames are 1 s apart, longer than the latency, so every load is answered before
            // the next and adds one character.
            script.At(i + 1.0);
        }
        return pattern;
    };
    std::string first = fills(7);
    ASSERT_EQ(first.size(), 400u);
    EXPECT_EQ(first.find('?'), std::string::npos);
    long filled = std::count(first.begin(), first.end(), '1');
    // With a fill rate of one half, about 200 of 400 should load. The standard deviation is 10, so
    // the bounds lie six deviations out.
    EXPECT_GT(filled, 140);
    EXPECT_LT(filled, 260);
    EXPECT_EQ(fills(7), first);
    EXPECT_NE(fills(8), first);
}

// A session on the real frame loop with the network wired in as a frame hook. Handlers hand
// their events to the main thread, as the game's do; the log names the frame of each.
Lines RunSession(bool ownThread = true) {
    Scene scene;
    backends::HeadlessBackend backend;
    Engine engine(scene, backend);
    Settings settings;
    settings.ownThread = ownThread;
    settings.fillRate = 0.6;
    settings.seed = 99;
    SimulatedAdNetwork net(settings);
    engine.AddFrameHook([&] { net.Advance(scene.GetClock().RealTime()); });

    Lines log;
    auto watch = [&](Ad& ad, const std::string& label) {
        Watch(ad, [&, label](const std::string& what) {
            // Built inside the handler, so it carries the frame of the event even if the posted
            // function runs later.
            std::string line = std::to_string(scene.GetClock().Frame()) + " " + label + ":" + what;
            // The line is copied into the function, as the local is gone by the time it runs. Only
            // the main thread appends to the log, so it needs no lock.
            engine.PostToMainThread([&log, line] { log.push_back(line); });
        });
    };
    std::shared_ptr<Ad> interstitial = net.CreateInterstitial("unit");
    std::shared_ptr<Ad> rewarded = net.RewardedVideo();
    watch(*interstitial, "i");
    watch(*rewarded, "rv");
    for (int frame = 1; frame <= 60 * 40; ++frame) {
        // On frames 1, 91, 181 and so on, the interstitial is shown if it is loaded, or else asked
        // for when the screen is free; the video is asked for again whenever it is not loaded.
        if (frame % 90 == 1) {
            if (interstitial->IsLoaded())
                interstitial->Show();
            else if (!net.CurrentlyShowing())
                interstitial->Load({});
            if (!rewarded->IsLoaded()) net.LoadRewarded({}, "unit");
        }
        if (frame % 600 == 300 && !net.CurrentlyShowing()) rewarded->Show();
        // Frames 420 and 1620, each 120 frames after one of the attempts to show the video at 300
        // and 1500.
        if (frame % 1200 == 420) net.CloseShowing();  // early: the other shows run to the end
        engine.Step();
    }
    return log;
}

TEST(SimulatedAdNetworkTest, IdenticalSessionsGiveIdenticalEventsOnIdenticalFrames) {
    Lines first = RunSession();
    EXPECT_EQ(RunSession(), first);
    auto count = [&first](const std::string& what) {
        // Looks for the text anywhere in a line, so "rv:rewarded" also finds the lines that go on
        // to name the amount.
        return std::count_if(first.begin(), first.end(), [&what](const std::string& line) {
            return line.find(what) != std::string::npos;
        });
    };
    // The session is worth comparing only if it went through every kind of event.
    for (const char* what : {"i:loaded", "i:failed(No fill)", "i:opening", "i:closed", "rv:started",
                             "rv:rewarded", "rv:closed"})
        EXPECT_GT(count(what), 0) << what;
}

TEST(SimulatedAdNetworkTest, WithoutItsOwnThreadTheSameEventsComeOnTheSameFrames) {
    // The seed, fill rate and calls are the same in both runs; only the thread that raises the
    // events differs.
    EXPECT_EQ(RunSession(false), RunSession(true));
}

TEST(SimulatedAdNetworkTest, WithoutItsOwnThreadHandlersRunInsideAdvance) {
    Settings settings;
    settings.ownThread = false;
    AdScript script(settings);
    std::shared_ptr<Ad> ad = script.net.CreateInterstitial("unit");
    script.Watch(*ad, "i");
    // Replaces the logging handler, so the close shows only through the load that it starts: 5.0 +
    // 0.8 = 5.8.
    ad->onClosed = [&](Ad& sender, const AdEventArgs&) {
        script.net.Advance(1000.0);  // ignored inside a handler, as on the worker
        sender.Load({});
    };
    script.At(0.0);
    ad->Load({});
    script.RunTo(1.0);
    ad->Show();
    script.RunTo(5.8);
    EXPECT_EQ(script.Take(), (Lines{"0.8 i:loaded", "1.1 i:opening", "5.8 i:loaded"}));
    // The one thread seen is the test's own, the same that called Advance.
    EXPECT_EQ(script.Threads(), std::set<std::thread::id>{std::this_thread::get_id()});
}

}  // namespace
}  // namespace engine
