/*
 * Reads values under the prefixed key, falling back to the caller's default where the store yields
 * none, and keeps one store object alive across scene loads.
 */
#include "game/core/SaveManager.h"

namespace game {

void SaveManager::Awake() {
    if (instanceAlive) {
        // A scene loaded later may bring a second store object. It is destroyed at once, itself
        // included, so no member may be touched before the return.
        GetGameObject().GetScene().DestroyImmediate(&GetGameObject());
        return;
    }
    instanceAlive = true;
    GetGameObject().KeepAcrossLoads();
}

std::string SaveManager::KeyPrefix() { return Instance()->keyPrefix; }

std::int32_t SaveManager::Load(std::string_view key, std::int32_t defaultValue) {
    return engine::Services::GetPrefs()
        .GetInt(KeyPrefix() + std::string(key))
        .value_or(defaultValue);
}

std::string SaveManager::Load(std::string_view key, std::string_view defaultValue) {
    auto value = engine::Services::GetPrefs().GetText(KeyPrefix() + std::string(key));
    return value ? *value : std::string(defaultValue);
}

float SaveManager::Load(std::string_view key, float defaultValue) {
    return engine::Services::GetPrefs()
        .GetFloat(KeyPrefix() + std::string(key))
        .value_or(defaultValue);
}

bool SaveManager::HasKey(std::string_view key) {
    return engine::Services::GetPrefs().Has(KeyPrefix() + std::string(key));
}

}  // namespace game
