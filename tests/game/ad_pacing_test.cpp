/*
 * Drives the real scene with the simulated ad network to check when an interstitial is due, what a
 * rewarded video does to its callback and panels, and how watching one completes a level. A pacing
 * test starts the session, sets the stored time and the device's local clock by hand, asks once,
 * and reads the answer from the trace events and the store. StartLoaded has to come before those
 * settings because it puts the device back to noon. The reward and skip tests let frames run and
 * read fired triggers and event times instead.
 */
#include "GameFixture.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "engine/render/Animator.h"
#include "engine/services/CultureTime.h"
#include "game/play/WinController.h"
#include "game/services/AdsManager.h"

namespace {

using nlohmann::json;

// The value is local time as text in the device's culture, so a test can place the last decision
// at a chosen moment by writing this key.
constexpr const char* kKey = "TimeLastAdsShown";
const engine::LocalDateTime kNoon{2027, 1, 5, 12, 0, 0};

class AdPacingTest : public GameFixture {
protected:
    // A fresh start with every ad loaded, at noon local time.
    void StartLoaded(engine::Culture culture = engine::Culture::EnUS) {
        device.culture = culture;
        device.now = kNoon;
        Start({.ads = true});
        // One second of frames lets the loads finish; right after Start nothing can be shown yet.
        session->RunFor(1.0);
    }

    // Asks for an interstitial; whether one was shown.
    bool Decide() {
        // The answer comes from the trace, and starting at this index keeps an earlier show from
        // counting as a new one.
        std::size_t from = events.size();
        game::AdsManager::ShowInterstitialIfDue();
        for (const json& e : EventsNamedSince(from, "ad")) {
            if (e["format"] == "interstitial" && e["action"] == "show") return true;
        }
        return false;
    }

    // Uses the culture set on the device at the time of the call, so set the culture before asking
    // for the expected text.
    std::string Text(const engine::LocalDateTime& at) const {
        return engine::FormatGeneral(at, device.culture);
    }

    std::optional<std::string> Stored() { return prefs.GetText(kKey); }
};

TEST_F(AdPacingTest, FirstDecisionWritesTheTimeAndShowsAtOnce) {
    for (engine::Culture culture : {engine::Culture::EnUS, engine::Culture::RuRU}) {
        SCOPED_TRACE(culture == engine::Culture::EnUS ? "en-US" : "ru-RU");
        prefs = {};
        StartLoaded(culture);
        EXPECT_TRUE(Decide());
        EXPECT_EQ(Stored(), Text(kNoon));
        // The show is traced inside the call itself; a frame runs before the network is asked what
        // is on screen.
        session->Step();
        ASSERT_TRUE(ads->CurrentlyShowing());
        EXPECT_EQ(ads->CurrentlyShowing()->format, engine::AdFormat::Interstitial);
    }
}

// The interval is whole seconds of local wall-clock time, compared as naive readings.
TEST_F(AdPacingTest, DueOnlyAfterMoreThanTheInterval) {
    struct Case {
        const char* what;
        std::int64_t localSeconds;
        double framesBetween;  // real time run in between, which the readings do not see
        bool due;
    };
    // The limit is strict: 120 s is not due and 121 s is. Running 0.9 s of frames leaves
    // device.now alone, so that case still reads 120. In the last case 5 s plus a 3600 s zone
    // shift reads as 3605 and counts in full.
    const Case cases[] = {
        {"at once", 0, 0, false},
        {"120 s", 120, 0, false},
        {"120 s by the local clock, 120.9 s of frames", 120, 0.9, false},
        {"121 s", 121, 0, true},
        {"5 s, but the time zone moved on an hour", 3605, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefs = {};
        StartLoaded();
        prefs.SetText(kKey, Text(kNoon));
        session->RunFor(c.framesBetween);
        device.now = engine::AddSeconds(kNoon, c.localSeconds);
        EXPECT_EQ(Decide(), c.due);
        // A refusal leaves the old time in place, so asking often does not push the next ad
        // further away.
        EXPECT_EQ(Stored(), Text(c.due ? device.now : kNoon));
    }
}

TEST_F(AdPacingTest, DueWithNothingLoadedStillRenewsTheTime) {
    device.now = kNoon;
    Start({.ads = true});  // the loads are still on their way
    // 121 s back makes the request due, so the missing show below comes from the unfinished loads
    // and not from the interval.
    prefs.SetText(kKey, Text(engine::AddSeconds(kNoon, -121)));
    EXPECT_FALSE(Decide());
    EXPECT_EQ(Stored(), Text(kNoon));

    session->RunFor(1.0);
    // The ads are loaded by now, but the interval counts from the renewed time: 60 s, not the 181
    // s since the time first stored.
    device.now = engine::AddSeconds(kNoon, 60);
    EXPECT_FALSE(Decide());
    EXPECT_EQ(Stored(), Text(kNoon));
}

// A time the current culture cannot read starts the interval afresh instead of showing an ad.
TEST_F(AdPacingTest, UnreadableTimeIsRenewedAndNotDue) {
    // An hour is well past the 120 s limit, so if the text were read correctly the ad would be
    // due.
    const engine::LocalDateTime hourAgo = engine::AddSeconds(kNoon, -3600);
    struct Case {
        const char* what;
        engine::Culture culture;
        std::string stored;
    };
    const Case cases[] = {
        {"ru-RU text read as en-US", engine::Culture::EnUS,
         engine::FormatGeneral(hourAgo, engine::Culture::RuRU)},
        {"en-US text read as ru-RU", engine::Culture::RuRU,
         engine::FormatGeneral(hourAgo, engine::Culture::EnUS)},
        {"garbage", engine::Culture::EnUS, "yesterday-ish"},
        {"empty", engine::Culture::EnUS, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefs = {};
        StartLoaded(c.culture);
        prefs.SetText(kKey, c.stored);
        // Unlike a missing time, which shows an ad at once, an unreadable one counts as if an ad
        // had just been shown.
        EXPECT_FALSE(Decide());
        EXPECT_EQ(Stored(), Text(kNoon));
    }
}

// Adds access to the panels' animators, whose trigger history shows what was asked of a panel even
// after it has closed. WatchToTheEnd runs 5.5 s to outlast the 5 s video.
class RewardTest : public AdPacingTest {
protected:
    engine::Animator* Panel(const char* role) const {
        return Role(role)->GetComponent<engine::Animator>();
    }
    static std::size_t Fired(const engine::Animator* a, const std::string& trigger) {
        return static_cast<std::size_t>(
            std::count(a->FiredTriggers().begin(), a->FiredTriggers().end(), trigger));
    }
    // Lets the rewarded video play to its reward.
    void WatchToTheEnd() { session->RunFor(5.5); }
};

TEST_F(RewardTest, OnlyTheLatestRequestIsRewardedOnce) {
    StartLoaded();
    int first = 0, second = 0;
    game::AdsManager::ShowRewardedVideo([&first] { ++first; });
    session->Step();
    // Asked for while the first video is already running, this request takes over its reward.
    game::AdsManager::ShowRewardedVideo([&second] { ++second; });
    WatchToTheEnd();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // More frames after the reward would expose a callback that was kept and called again.
    session->RunFor(3.0);
    EXPECT_EQ(second, 1);
}

// The request panel comes up with the video; its Close button carries one hide, however many
// requests were made.
TEST_F(RewardTest, RequestPanelShowsAndCloseHidesIt) {
    // Offline no video can play, so nothing but the Close button takes the panel down.
    Start({.ads = true, .adSettings = {.mode = engine::SimulatedAdNetwork::Mode::Offline}});
    StartPlaying();
    engine::Animator* request = Panel("requestPanel");
    game::AdsManager::ShowRewardedVideo({});
    game::AdsManager::ShowRewardedVideo({});
    session->Step();
    EXPECT_TRUE(request->GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(Fired(request, "Show"), 2u);
    ASSERT_TRUE(session->Press("Close"));
    // The panel object goes inactive some time after the Hide trigger, hence the wait.
    session->RunFor(0.5);
    EXPECT_EQ(Fired(request, "Hide"), 1u);
    EXPECT_FALSE(request->GetGameObject().ActiveSelf());
}

TEST_F(RewardTest, NoRequestPanelWhenSwitchedOff) {
    StartLoaded();
    // Set after the start, so the flag has to take effect at the time of the request.
    game::AdsManager::Instance()->showRequestPanel = false;
    engine::Animator* request = Panel("requestPanel");
    auto* close = Role("Close")->GetComponent<engine::Button>();
    // An unchanged count at the end shows that no hide was attached to a button whose panel never
    // came up.
    std::size_t listeners = close->ListenerCount();
    std::size_t from = events.size();
    int rewarded = 0;
    game::AdsManager::ShowRewardedVideo([&rewarded] { ++rewarded; });
    WatchToTheEnd();
    EXPECT_EQ(rewarded, 1);
    EXPECT_FALSE(request->GetGameObject().ActiveSelf());
    EXPECT_TRUE(request->FiredTriggers().empty());
    EXPECT_EQ(close->ListenerCount(), listeners);
    for (const json& e : EventsNamedSince(from, "panel")) EXPECT_NE(e["name"], "RequestPanel");
    EXPECT_EQ(Fired(Panel("rewardPanel"), "Show"), 1u);
}

TEST_F(RewardTest, RewardAfterTheRequestPanelWentAway) {
    StartLoaded();
    engine::Animator* request = Panel("requestPanel");
    int rewarded = 0;
    game::AdsManager::ShowRewardedVideo([&rewarded] { ++rewarded; });
    session->Step();
    // With the panel gone before the reward, the reward must still be paid and no Hide fired on
    // the inactive panel.
    request->GetGameObject().SetActive(false);
    WatchToTheEnd();
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(Fired(request, "Hide"), 0u);
    EXPECT_EQ(Fired(Panel("rewardPanel"), "Show"), 1u);
}

TEST_F(RewardTest, EmptyCallbackStillMovesThePanels) {
    StartLoaded();
    // Calling an empty std::function throws, so the reward path has to get past it and still move
    // both panels.
    game::AdsManager::ShowRewardedVideo({});
    WatchToTheEnd();
    EXPECT_EQ(Fired(Panel("requestPanel"), "Hide"), 1u);
    EXPECT_EQ(Fired(Panel("rewardPanel"), "Show"), 1u);
}

class SkipTest : public AdPacingTest {
protected:
    // On level 1 with the video loaded, presses the skip button; the real time of the press.
    double PressSkip() {
        // StartPlaying runs a second of frames, which also gives the video time to load.
        Start({.ads = true});
        StartPlaying();
        EXPECT_TRUE(ads->CurrentlyShowing() == std::nullopt);
        EXPECT_TRUE(session->Press("skipButton"));
        session->Step();
        return session->GetScene().GetClock().RealTime();
    }
    // Gives the time of the first matching event, or -1, which is far enough off to fail the
    // checks on time differences below.
    double TimeOf(const std::string& event, const std::function<bool(const json&)>& match) {
        for (const json& e : EventsNamed(event)) {
            if (match(e)) return e["t"].get<double>();
        }
        return -1;
    }
};

TEST_F(SkipTest, WatchedVideoCompletesTheLevel) {
    double pressed = PressSkip();
    ASSERT_TRUE(RunUntil([this] { return !EventsNamed("win").empty(); }, 6.0));
    double won = TimeOf("win", [](const json& e) { return e["level"] == 1; });
    EXPECT_NEAR(won - pressed, 5.0, 0.1);
    EXPECT_EQ(prefs.GetInt("Level"), 1);
    EXPECT_TRUE(game::WinController::Instance()->IsComplete());

    session->RunFor(2.5);
    // The win panel may have been traced as active earlier, so events up to the win are passed
    // over.
    double panel = TimeOf("panel", [won](const json& e) {
        return e["name"] == "WinPanel" && e["active"] == true && e["t"].get<double>() > won;
    });
    EXPECT_NEAR(panel - won, 2.0, 0.1);
    EXPECT_TRUE(Role("nextButton")->ActiveInHierarchy());
}

TEST_F(SkipTest, VideoClosedEarlyGrantsNothing) {
    PressSkip();
    session->RunFor(1.0);
    ASSERT_TRUE(ads->CurrentlyShowing());
    ads->CloseShowing();
    // One second in, 4 s of video were left and the win panel takes 2 s more, so 7 s would show a
    // late grant.
    session->RunFor(7.0);
    EXPECT_FALSE(ads->CurrentlyShowing());
    EXPECT_TRUE(EventsNamed("win").empty());
    EXPECT_EQ(prefs.GetInt("Level"), 0);
    EXPECT_FALSE(game::WinController::Instance()->IsComplete());
    for (const json& e : EventsNamed("ad")) EXPECT_NE(e["action"], "rewarded");
}

}  // namespace
