#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Singleton.h"
#include "engine/services/Prefs.h"
#include "engine/services/Services.h"

namespace game {

// What content sets on the store gateway.
struct SaveManagerConfig {
    bool savingDisabled = false;
    std::string keyPrefix;
};

// The one gateway to the persistent store: every read and write goes straight to it, under
// keyPrefix + key. Nothing is cached.
class SaveManager final : public engine::Singleton<SaveManager>, public SaveManagerConfig {
public:
    // Set by the first store object at its creation; never cleared.
    static inline bool instanceAlive = false;

    void Awake() override;

    static std::string KeyPrefix();
    static std::int32_t Load(std::string_view key, std::int32_t defaultValue);
    static std::string Load(std::string_view key, std::string_view defaultValue);
    static std::string Load(std::string_view key, const char* defaultValue) {
        return Load(key, std::string_view(defaultValue));
    }
    static float Load(std::string_view key, float defaultValue);
    static bool HasKey(std::string_view key);

    // Writes value under the full key by its type; other types are silently not written.
    template <typename T> static void Save(std::string_view key, const T& value) {
        SaveManager* store = Instance();
        if (store->savingDisabled) return;
        std::string fullKey = store->keyPrefix + std::string(key);
        engine::Prefs& prefs = engine::Services::GetPrefs();
        if constexpr (std::is_same_v<T, std::int32_t>) {
            prefs.SetInt(fullKey, value);
        } else if constexpr (std::is_same_v<T, float>) {
            prefs.SetFloat(fullKey, value);
        } else if constexpr (std::is_same_v<T, double>) {
            prefs.SetFloat(fullKey, static_cast<float>(value));
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            prefs.SetText(fullKey, std::string_view(value));
        }
    }
};

}  // namespace game
