/*
 * Implements the in-memory store as one map from key to a typed value. The typed getters share
 * Get, and a setter replaces the entry together with its type.
 */
#include "engine/services/Prefs.h"

namespace engine {

template <typename T> std::optional<T> MemoryPrefs::Get(std::string_view key) const {
    // The map's std::less<> comparator allows a lookup by string_view without building a string.
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    // Nothing is converted: a key stored as an integer gives nullopt through GetFloat.
    if (const T* value = std::get_if<T>(&it->second)) return *value;
    return std::nullopt;
}

std::optional<std::int32_t> MemoryPrefs::GetInt(std::string_view key) {
    return Get<std::int32_t>(key);
}
std::optional<float> MemoryPrefs::GetFloat(std::string_view key) { return Get<float>(key); }
std::optional<std::string> MemoryPrefs::GetText(std::string_view key) {
    return Get<std::string>(key);
}
bool MemoryPrefs::Has(std::string_view key) { return entries_.find(key) != entries_.end(); }
void MemoryPrefs::SetInt(std::string_view key, std::int32_t value) {
    entries_.insert_or_assign(std::string(key), value);
}
void MemoryPrefs::SetFloat(std::string_view key, float value) {
    entries_.insert_or_assign(std::string(key), value);
}
void MemoryPrefs::SetText(std::string_view key, std::string_view value) {
    entries_.insert_or_assign(std::string(key), std::string(value));
}

}  // namespace engine
