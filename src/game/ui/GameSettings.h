#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/math/Math.h"
#include "engine/ui/Ui.h"

namespace game {

// A parameterless event: listeners run in the order added.
class SimpleEvent {
public:
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void Invoke() const {
        for (const auto& l : listeners_) l();
    }

private:
    std::vector<std::function<void()>> listeners_;
};

// The settings panel: sound, music and notification toggles stored as integers, four links, the
// screen kept awake at a capped frame rate, and the background music.
class GameSettings final : public engine::Singleton<GameSettings> {
public:
    engine::Color onColor{0.30f, 0.78f, 0.47f, 1};
    engine::Color offColor{0.62f, 0.62f, 0.66f, 1};
    engine::Ref<engine::Button> soundButton;
    engine::Ref<engine::Button> musicButton;
    bool pushEnabled = false;
    engine::Ref<engine::Button> pushButton;
    engine::Ref<engine::Button> facebookButton;
    std::string facebookUrl = "https://rollpaint.example.org/social/facebook";
    engine::Ref<engine::Button> twitterButton;
    std::string twitterUrl = "https://rollpaint.example.org/social/twitter";
    bool moreGamesEnabled = true;
    engine::Ref<engine::Button> moreGamesButton;
    std::string moreGamesUrl;
    engine::Ref<engine::Button> privacyButton;
    std::string privacyUrl;
    bool limitFrameRate = true;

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
    SimpleEvent settingsChanged_;
};

}  // namespace game
