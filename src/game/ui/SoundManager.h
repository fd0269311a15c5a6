#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Singleton.h"

namespace game {

// Plays the game's sounds by name: a fresh object with its own audio source per sound, muted
// while the stored "Sound" setting is off.
class SoundManager final : public engine::Singleton<SoundManager> {
public:
    struct Atributes {
        std::string key;
        std::shared_ptr<const engine::AudioClip> clip;
    };
    std::vector<Atributes> sounds;

    // Makes and starts the sound object of name; an unknown name gives a silent, unnamed one.
    engine::AudioSource* CreateSource(std::string_view name);
    // A looping sound that stays until the scene ends.
    engine::GameObject* PlayLoop(std::string_view name);
    // A one-shot sound, destroyed after the clip's length; onFinished (if any) runs then too.
    engine::GameObject* PlayOnce(std::string_view name, std::function<void()> onFinished);
};

}  // namespace game
