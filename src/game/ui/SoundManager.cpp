/*
 * Plays named clips by creating a game object with its own audio source for each request.
 * CreateSource finds the clip, applies the stored mute and starts playback; PlayLoop then turns
 * looping on, while PlayOnce schedules the callback and the object's destruction.
 */
#include "game/ui/SoundManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/core/SaveManager.h"
#include "game/play/Instruments.h"

namespace game {

engine::AudioSource* SoundManager::CreateSource(std::string_view name) {
    Atributes taken;
    engine::GameObject* object = GetGameObject().GetScene().CreateObject("");
    // The first record with the name wins; without a match, taken keeps its empty key and null
    // clip.
    for (const Atributes& record : sounds) {
        if (record.key == name) {
            taken = record;
            break;
        }
    }
    object->name = taken.key;
    auto* source = object->AddComponent<engine::AudioSource>();
    source->clip = taken.clip;
    source->mute = SaveManager::Load("Sound", 1) != 1;
    source->Play();
    return source;
}

engine::GameObject* SoundManager::PlayLoop(std::string_view name) {
    engine::AudioSource* source = CreateSource(name);
    source->loop = true;
    return &source->GetGameObject();
}

engine::GameObject* SoundManager::PlayOnce(std::string_view name,
                                           std::function<void()> onFinished) {
    engine::AudioSource* source = CreateSource(name);
    source->loop = false;
    // A missing clip counts as length 0, so the callback and the destruction are then scheduled
    // with no delay.
    auto length = static_cast<float>(source->clip ? source->clip->Length() : 0.0);
    if (onFinished) Instruments::InvokeAfter(std::move(onFinished), length);
    engine::GameObject& object = source->GetGameObject();
    object.GetScene().Destroy(&object, length);
    // Valid only until the scheduled destruction, so callers must not keep this pointer beyond the
    // clip's length.
    return &object;
}

}  // namespace game
