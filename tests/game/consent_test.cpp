/*
 * Checks when the consent screen appears and what its accept, policy and exit buttons do to the
 * stored answer and the device. One stored number decides: missing or 0 shows the screen, while
 * the other values tried here skip it. Calling Start again within a test acts as a relaunch on the
 * same preferences, which shows whether an answer was kept.
 */
#include "GameFixture.h"

#include <optional>

#include "engine/core/GameObject.h"

namespace {

using nlohmann::json;

constexpr const char* kKey = "PrivacyPolicyOnStart";
constexpr const char* kPolicyUrl = "https://rollpaint.example.org/privacy";

class ConsentTest : public GameFixture {
protected:
    bool ScreenUp() const { return Role("consentPanel")->ActiveInHierarchy(); }

    void Click(std::string_view button) {
        ASSERT_TRUE(session->Press(button)) << button;
        session->Step();
    }
};

TEST_F(ConsentTest, ShownUntilAcceptedOnce) {
    const std::optional<std::int32_t> stored[] = {std::nullopt, 0};
    for (std::optional<std::int32_t> value : stored) {
        SCOPED_TRACE(value ? "stored 0" : "nothing stored");
        prefs = {};
        if (value) prefs.SetInt(kKey, *value);
        Start();
        EXPECT_TRUE(ScreenUp());
        // The screen covers the game: next is not reachable behind it.
        EXPECT_FALSE(session->Press("nextButton"));
    }
}

TEST_F(ConsentTest, AcceptedOrOtherwiseSetValuesSkipTheScreenFromTheStart) {
    for (std::int32_t value : {1, 2, -1}) {
        SCOPED_TRACE(value);
        prefs = {};
        prefs.SetInt(kKey, value);
        events.clear();
        Start();
        EXPECT_FALSE(Role("consent")->ActiveSelf());
        // The state after Start would not reveal a screen that was shown and hidden again while
        // loading, so the recorded panel events are searched too.
        for (const json& e : EventsNamed("panel")) {
            EXPECT_FALSE(e["name"] == "ConsentPanel" && e["active"] == true);
        }
        EXPECT_TRUE(session->Press("nextButton"));
    }
}

TEST_F(ConsentTest, PolicyOpensTheAddressEachTimeAndStays) {
    Start();
    // Opening the policy must not count as an answer, so the stored entries are compared as a
    // whole.
    auto before = prefs.Entries();
    Click("policyButton");
    Click("policyButton");
    EXPECT_EQ(device.openedUrls, (std::vector<std::string>{kPolicyUrl, kPolicyUrl}));
    EXPECT_TRUE(ScreenUp());
    EXPECT_EQ(prefs.Entries(), before);
}

TEST_F(ConsentTest, AcceptIsRememberedAcrossARestart) {
    Start();
    Click("acceptButton");
    EXPECT_EQ(prefs.GetInt(kKey), 1);
    EXPECT_FALSE(Role("consent")->ActiveInHierarchy());
    EXPECT_EQ(device.quitCount, 0);

    Start();
    EXPECT_FALSE(Role("consent")->ActiveSelf());
    EXPECT_TRUE(session->Press("nextButton"));
}

TEST_F(ConsentTest, ExitQuitsWithoutAnswerSoTheScreenReturns) {
    Start();
    auto before = prefs.Entries();
    Click("exitButton");
    // The test device only counts the request to quit, so the test can go on and launch again.
    EXPECT_EQ(device.quitCount, 1);
    EXPECT_EQ(prefs.Entries(), before);

    Start();
    EXPECT_TRUE(ScreenUp());
}

}  // namespace
