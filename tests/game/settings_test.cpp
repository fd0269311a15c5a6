#include "GameFixture.h"

#include <optional>

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/ui/GameSettings.h"

namespace {

using nlohmann::json;

const engine::Color kSentinel{1, 0, 1, 1};

class SettingsTest : public GameFixture {
protected:
    // From the play screen, opens the settings panel.
    void OpenSettings() {
        StartPlaying();
        ASSERT_TRUE(session->Press("settingsButton"));
        session->Step();
        ASSERT_TRUE(Role("settingsPanel")->ActiveInHierarchy());
    }

    // Clicks a button and runs the frame that handles it; the trace events of that frame.
    std::vector<json> Click(std::string_view button) {
        std::size_t from = events.size();
        EXPECT_TRUE(session->Press(button)) << button;
        session->Step();
        return {events.begin() + static_cast<std::ptrdiff_t>(from), events.end()};
    }

    // "on", "off" or "other" for the button's image, then the same for its "Text" label.
    std::string Look(std::string_view button) const {
        engine::GameObject* object = Role(button);
        auto name = [](engine::Color c) {
            const game::GameSettings* s = game::GameSettings::Instance();
            return c == s->onColor ? "on" : c == s->offColor ? "off" : "other";
        };
        std::string look = name(object->GetComponent<engine::Image>()->color);
        engine::Transform* text = object->GetTransform().Find("Text");
        return look + "/" + name(text->GetGameObject().GetComponent<engine::Label>()->color);
    }

    static std::vector<json> Sounds(const std::vector<json>& frame, const std::string& name) {
        std::vector<json> found;
        for (const json& e : frame) {
            if (e["event"] == "sound" && e["name"] == name) found.push_back(e);
        }
        return found;
    }

    static engine::AudioSource* Background() {
        for (engine::AudioSource* s : engine::AudioSource::All()) {
            if (s->GetGameObject().name == "background") return s;
        }
        return nullptr;
    }

    static bool AllMuted(bool muted) {
        for (engine::AudioSource* s : engine::AudioSource::All()) {
            if (s->mute != muted) return false;
        }
        return !engine::AudioSource::All().empty();
    }
};

TEST_F(SettingsTest, FreshInstallKeepsTheScreenAwakeShowsTogglesOnAndPlaysMusic) {
    Start();
    EXPECT_TRUE(device.screenAlwaysOn);
    EXPECT_EQ(device.targetFrameRate, 60);
    for (const char* button : {"soundButton", "musicButton", "pushButton"}) {
        EXPECT_EQ(Look(button), "on/on") << button;
    }
    std::vector<json> background = Sounds(events, "background");
    ASSERT_EQ(background.size(), 1u);
    EXPECT_EQ(background[0]["loop"], true);
    EXPECT_EQ(background[0]["muted"], false);
    ASSERT_NE(Background(), nullptr);
    EXPECT_TRUE(Background()->IsPlaying());
}

// The sound toggle mutes every source at once, so its own click is already silent; switching it
// back on makes the click heard again.
TEST_F(SettingsTest, SoundToggleMutesEverySourceAndItsOwnClick) {
    Start();
    OpenSettings();
    ASSERT_TRUE(AllMuted(false));

    std::vector<json> frame = Click("soundButton");
    EXPECT_EQ(prefs.GetInt("Sound"), 0);
    EXPECT_EQ(Look("soundButton"), "off/off");
    EXPECT_TRUE(AllMuted(true));
    EXPECT_TRUE(Background()->IsPlaying());
    std::vector<json> click = Sounds(frame, "button");
    ASSERT_EQ(click.size(), 1u);
    EXPECT_EQ(click[0]["muted"], true);

    frame = Click("soundButton");
    EXPECT_EQ(prefs.GetInt("Sound"), 1);
    EXPECT_EQ(Look("soundButton"), "on/on");
    EXPECT_TRUE(AllMuted(false));
    click = Sounds(frame, "button");
    ASSERT_EQ(click.size(), 1u);
    EXPECT_EQ(click[0]["muted"], false);
}

// Anything stored but 1 reads as off, and a press writes the opposite.
TEST_F(SettingsTest, StoredToggleValuesAndWhatAPressWrites) {
    struct Case {
        const char* key;
        const char* button;
        std::optional<std::int32_t> stored;
        const char* look;
        std::int32_t afterPress;
    };
    const Case cases[] = {
        {"Sound", "soundButton", std::nullopt, "on/on", 0},
        {"Sound", "soundButton", 0, "off/off", 1},
        {"Sound", "soundButton", 7, "off/off", 1},
        {"Music", "musicButton", 7, "off/off", 1},
        {"Push", "pushButton", 1, "on/on", 0},
        {"Push", "pushButton", -1, "off/off", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " stored " +
                     (c.stored ? std::to_string(*c.stored) : "nothing"));
        prefs = {};
        if (c.stored) prefs.SetInt(c.key, *c.stored);
        Start();
        EXPECT_EQ(Look(c.button), c.look);
        if (std::string(c.key) == "Sound") {
            EXPECT_EQ(Background()->mute, c.stored.value_or(1) != 1);
        }
        OpenSettings();
        Click(c.button);
        EXPECT_EQ(prefs.GetInt(c.key), c.afterPress);
        EXPECT_EQ(Look(c.button), c.afterPress == 1 ? "on/on" : "off/off");
    }
}

// Music off silences only the background loop; Sound off silences everything, and Sound on again
// leaves the loop silent while Music stays off. A restart keeps it so.
TEST_F(SettingsTest, MusicToggleMutesOnlyTheLoop) {
    Start();
    OpenSettings();
    std::vector<json> frame = Click("musicButton");
    EXPECT_EQ(prefs.GetInt("Music"), 0);
    EXPECT_EQ(Look("musicButton"), "off/off");
    EXPECT_FALSE(prefs.Has("Sound"));
    EXPECT_EQ(Look("soundButton"), "on/on");
    EXPECT_TRUE(Background()->IsPlaying());
    EXPECT_TRUE(Background()->mute);
    std::vector<json> click = Sounds(frame, "button");
    ASSERT_EQ(click.size(), 1u);
    EXPECT_EQ(click[0]["muted"], false);

    Click("soundButton");
    EXPECT_TRUE(AllMuted(true));
    frame = Click("soundButton");
    EXPECT_TRUE(Background()->mute);
    click = Sounds(frame, "button");
    ASSERT_EQ(click.size(), 1u);
    EXPECT_EQ(click[0]["muted"], false);

    Start();
    std::vector<json> background = Sounds(events, "background");
    ASSERT_FALSE(background.empty());
    EXPECT_EQ(background.back()["muted"], true);
    OpenSettings();
    Click("musicButton");
    EXPECT_TRUE(AllMuted(false));
}

// Each link opens its address once, with a click sound; the more-games link and the notification
// toggle make none.
// A click on the dimmed area around the card closes the panel; one on the card, between its
// buttons, does not.
TEST_F(SettingsTest, AClickOutsideTheCardClosesThePanel) {
    Start();
    OpenSettings();
    auto click = [this](engine::Vector2 at) {
        using Type = engine::InputEvent::Type;
        session->GetEngine().InjectInput({Type::PointerDown, at, {}, {}});
        session->GetEngine().InjectInput({Type::PointerUp, at, {}, {}});
        session->Step();
    };
    const engine::Vector2 screen = backend.ScreenSize();
    click(screen * 0.5f);
    EXPECT_TRUE(Role("settingsPanel")->ActiveInHierarchy()) << "a click on the card";
    click({screen.x * 0.5f, screen.y * 0.03f});
    EXPECT_FALSE(Role("settingsPanel")->ActiveInHierarchy()) << "a click below the card";
}

TEST_F(SettingsTest, LinksOpenTheirAddresses) {
    struct Case {
        const char* button;
        const char* url;
        std::size_t clicks;
    };
    const Case cases[] = {
        {"facebookButton", "https://rollpaint.example.org/social/facebook", 1},
        {"twitterButton", "https://rollpaint.example.org/social/twitter", 1},
        {"privacyButton", "https://rollpaint.example.org/privacy", 1},
        {"moreGamesButton", "https://rollpaint.example.org/more-games", 0},
    };
    Start();
    OpenSettings();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        device.openedUrls.clear();
        std::vector<json> frame = Click(c.button);
        EXPECT_EQ(device.openedUrls, std::vector<std::string>{c.url});
        EXPECT_EQ(Sounds(frame, "button").size(), c.clicks);
        EXPECT_TRUE(Role("settingsPanel")->ActiveInHierarchy());
    }
    device.openedUrls.clear();
    std::vector<json> frame = Click("pushButton");
    EXPECT_EQ(prefs.GetInt("Push"), 0);
    EXPECT_TRUE(Sounds(frame, "button").empty());
    EXPECT_TRUE(device.openedUrls.empty());
}

// Switched off in the content, the notification toggle and the more-games link ignore presses;
// the toggle also keeps whatever colour it had.
TEST_F(SettingsTest, DisabledPushAndMoreGamesDoNothing) {
    prefs.SetInt("Push", 0);
    Build();
    game::GameSettings* settings = game::GameSettings::Instance();
    settings->pushEnabled = false;
    settings->moreGamesEnabled = false;
    engine::GameObject* push = Role("pushButton");
    push->GetComponent<engine::Image>()->color = kSentinel;
    push->GetTransform().Find("Text")->GetGameObject().GetComponent<engine::Label>()->color =
        kSentinel;
    session->Step();
    OpenSettings();
    EXPECT_EQ(Look("pushButton"), "other/other");

    for (const char* button : {"pushButton", "moreGamesButton"}) {
        SCOPED_TRACE(button);
        std::vector<json> frame = Click(button);
        EXPECT_TRUE(Sounds(frame, "button").empty());
        EXPECT_TRUE(device.openedUrls.empty());
    }
    EXPECT_EQ(prefs.GetInt("Push"), 0);
    EXPECT_EQ(push->GetComponent<engine::Image>()->color, kSentinel);
    EXPECT_EQ(Look("pushButton"), "other/other");
}

}  // namespace
