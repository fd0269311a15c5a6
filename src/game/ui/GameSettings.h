#pragma once

#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Singleton.h"
#include "engine/math/Math.h"
#include "engine/ui/Ui.h"
#include "game/ui/SimpleEvent.h"

namespace game {

// What content sets on the settings panel.
struct GameSettingsConfig {
    engine::Color onColor{0.30f, 0.78f, 0.47f, 1};
    engine::Color offColor{0.62f, 0.62f, 0.66f, 1};
    bool pushEnabled = false;
    std::string facebookUrl = "https://rollpaint.example.org/social/facebook";
    std::string twitterUrl = "https://rollpaint.example.org/social/twitter";
    bool moreGamesEnabled = true;
    std::string moreGamesUrl;
    std::string privacyUrl;
    bool limitFrameRate = true;
};

// The settings panel: sound, music and notification toggles stored as integers, four links, the
// screen kept awake at a capped frame rate, and the background music.
class GameSettings final : public engine::Singleton<GameSettings>, public GameSettingsConfig {
public:
    engine::Ref<engine::Button> soundButton;
    engine::Ref<engine::Button> musicButton;
    engine::Ref<engine::Button> pushButton;
    engine::Ref<engine::Button> facebookButton;
    engine::Ref<engine::Button> twitterButton;
    engine::Ref<engine::Button> moreGamesButton;
    engine::Ref<engine::Button> privacyButton;

    SimpleEvent& SettingsChanged() { return settingsChanged_; }

    void Awake() override;
    void Start() override;

    void SetToggleLook(engine::Button* button, bool isOn);
    void RefreshToggles();
    void ToggleSound();
    void ToggleMusic();
    void TogglePush();
    void OpenFacebook();
    void OpenTwitter();
    void OpenMoreGames();
    void OpenPrivacy();

private:
    // Mutes every sound while "Sound" is off, and the background music also while "Music" is.
    void ApplyMutes();

    SimpleEvent settingsChanged_;
    engine::Ref<engine::AudioSource> music_;
};

}  // namespace game
