/*
 * Applies the player's stored settings and keeps the buttons in step with them. Each toggle is an
 * integer in SaveManager where 1, also the default, means on. Toggling flips the stored value and
 * reads it back to recolour the button; for sound and music it then mutes or unmutes the scene's
 * audio sources and tells the SettingsChanged listeners. Start also begins the background music
 * and remembers its source, so that music can be muted apart from other sounds.
 */
#include "game/ui/GameSettings.h"

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/services/Device.h"
#include "engine/services/Services.h"
#include "game/core/SaveManager.h"
#include "game/ui/SoundManager.h"

namespace game {
namespace {

void ClickSound() { SoundManager::Instance()->PlayOnce("button", nullptr); }

// Adds the click sound as a second listener after the action. A null button is skipped, so a scene
// may leave buttons unset.
void Listen(engine::Button* button, std::function<void()> action, bool withClick) {
    if (!button) return;
    button->AddListener(std::move(action));
    if (withClick) button->AddListener(ClickSound);
}

// Writes the opposite of the stored toggle: 0 when it is 1, else 1.
void Flip(std::string_view key) { SaveManager::Save(key, SaveManager::Load(key, 1) == 1 ? 0 : 1); }

}  // namespace

void GameSettings::Awake() {
    engine::Device& device = engine::Services::GetDevice();
    device.SetScreenAlwaysOn(true);
    if (limitFrameRate) device.SetTargetFrameRate(60);
}

void GameSettings::Start() {
    Listen(
        facebookButton.Get(), [this] { OpenFacebook(); }, true);
    Listen(
        twitterButton.Get(), [this] { OpenTwitter(); }, true);
    if (moreGamesEnabled)
        Listen(
            moreGamesButton.Get(), [this] { OpenMoreGames(); }, false);
    Listen(
        privacyButton.Get(), [this] { OpenPrivacy(); }, true);
    Listen(
        soundButton.Get(), [this] { ToggleSound(); }, true);
    Listen(
        musicButton.Get(), [this] { ToggleMusic(); }, true);
    if (pushEnabled)
        Listen(
            pushButton.Get(), [this] { TogglePush(); }, false);
    if (engine::GameObject* loop = SoundManager::Instance()->PlayLoop("background"))
        music_ = loop->GetComponent<engine::AudioSource>();
    // Has to follow PlayLoop: a new source is muted by the "Sound" setting alone, so a stored
    // "Music" of 0 takes effect only here.
    ApplyMutes();
    RefreshToggles();
}

// Tints the button's own image and the label on its child named "Text"; whichever is missing is
// passed over.
void GameSettings::SetToggleLook(engine::Button* button, bool isOn) {
    if (!button) return;
    engine::Color colour = isOn ? onColor : offColor;
    if (auto* image = button->GetGameObject().GetComponent<engine::Image>()) image->color = colour;
    if (engine::Transform* text = button->GetTransform().Find("Text")) {
        if (auto* label = text->GetGameObject().GetComponent<engine::Label>())
            label->color = colour;
    }
}

void GameSettings::RefreshToggles() {
    SetToggleLook(soundButton.Get(), SaveManager::Load("Sound", 1) == 1);
    SetToggleLook(musicButton.Get(), SaveManager::Load("Music", 1) == 1);
    if (pushEnabled) SetToggleLook(pushButton.Get(), SaveManager::Load("Push", 1) == 1);
}

void GameSettings::ToggleSound() {
    // Stored first, because the button's look and the mutes are both read back from SaveManager.
    // The listeners run last, when the new state is already in force.
    Flip("Sound");
    SetToggleLook(soundButton.Get(), SaveManager::Load("Sound", 1) == 1);
    ApplyMutes();
    settingsChanged_.Invoke();
}

void GameSettings::ToggleMusic() {
    Flip("Music");
    SetToggleLook(musicButton.Get(), SaveManager::Load("Music", 1) == 1);
    ApplyMutes();
    settingsChanged_.Invoke();
}

void GameSettings::ApplyMutes() {
    bool soundOff = SaveManager::Load("Sound", 1) != 1;
    bool musicOff = SaveManager::Load("Music", 1) != 1;
    engine::AudioSource* music = music_.Get();
    // Covers the sources already in the scene, so playing sounds obey at once. With "Sound" 1 and
    // "Music" 0 only the background source is muted; with "Sound" 0 they all are.
    for (engine::AudioSource* source :
         GetGameObject().GetScene().FindObjectsOfType<engine::AudioSource>()) {
        source->mute = soundOff || (source == music && musicOff);
    }
}

// Stores and shows the choice only; the mutes and the SettingsChanged listeners are not involved.
void GameSettings::TogglePush() {
    Flip("Push");
    SetToggleLook(pushButton.Get(), SaveManager::Load("Push", 1) == 1);
}

void GameSettings::OpenFacebook() { engine::Services::GetDevice().OpenUrl(facebookUrl); }
void GameSettings::OpenTwitter() { engine::Services::GetDevice().OpenUrl(twitterUrl); }
void GameSettings::OpenMoreGames() { engine::Services::GetDevice().OpenUrl(moreGamesUrl); }
void GameSettings::OpenPrivacy() { engine::Services::GetDevice().OpenUrl(privacyUrl); }

}  // namespace game
