/*
 * Keeps typed settings as text items in localStorage. Setters turn the value into text and hand it
 * to Write with a one-letter type; getters go through Read, which checks type and form before they
 * convert, so their own parsing needs no error handling. Both paths share reported_: Read adds a
 * key when it logs damage, Write removes it.
 */
#include "platform/web/LocalStoragePrefs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "engine/services/Log.h"
#include "platform/web/BrowserStorage.h"

namespace engine {
namespace {

std::string ItemName(std::string_view key) { return "rollpaint." + std::string(key); }

// Whether the whole of text is a number of the type, as the store writes them.
bool WellFormed(char type, const std::string& text) {
    if (type == 't') return true;
    // strtol and strtof take nothing from an empty text and leave end at its null byte, which
    // would pass for a number read in full.
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    if (type == 'i') {
        long value = std::strtol(text.c_str(), &end, 10);
        // Where long has 32 bits an overflow shows in errno, where it has 64 in the range check,
        // so 3000000000 is refused either way.
        return errno == 0 && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX;
    }
    // Any float the store wrote parses back, infinities and tiny values included.
    std::strtof(text.c_str(), &end);
    return *end == '\0';
}

}  // namespace

std::optional<std::string> LocalStoragePrefs::Read(std::string_view key, char type) {
    std::optional<std::string> item = StorageGet(ItemName(key));
    if (!item) return std::nullopt;
    bool typed = item->size() >= 2 && (*item)[1] == ':' &&
                 ((*item)[0] == 'i' || (*item)[0] == 'f' || (*item)[0] == 't');
    std::string value = typed ? item->substr(2) : std::string();
    if (!typed || !WellFormed((*item)[0], value)) {
        if (reported_.insert(std::string(key)).second)
            Log::Error("saved value of " + std::string(key) + " is damaged; reading it as absent");
        return std::nullopt;
    }
    // A well-formed item of another type is not damage, so nothing is logged; Has relies on this
    // when it tries the three types in turn.
    if ((*item)[0] != type) return std::nullopt;
    return value;
}

void LocalStoragePrefs::Write(std::string_view key, char type, std::string_view value) {
    std::string item(1, type);
    item += ':';
    item += value;
    if (!StorageSet(ItemName(key), item))
        Log::Error("cannot save " + std::string(key) + ": the browser refused the write");
    // Forgets the earlier report, so damage found after this write is logged again.
    reported_.erase(std::string(key));
}

std::optional<std::int32_t> LocalStoragePrefs::GetInt(std::string_view key) {
    auto text = Read(key, 'i');
    if (!text) return std::nullopt;
    return static_cast<std::int32_t>(std::strtol(text->c_str(), nullptr, 10));
}

std::optional<float> LocalStoragePrefs::GetFloat(std::string_view key) {
    auto text = Read(key, 'f');
    if (!text) return std::nullopt;
    return std::strtof(text->c_str(), nullptr);
}

std::optional<std::string> LocalStoragePrefs::GetText(std::string_view key) {
    return Read(key, 't');
}

bool LocalStoragePrefs::Has(std::string_view key) {
    return Read(key, 'i') || Read(key, 'f') || Read(key, 't');
}

void LocalStoragePrefs::SetInt(std::string_view key, std::int32_t value) {
    Write(key, 'i', std::to_string(value));
}

void LocalStoragePrefs::SetFloat(std::string_view key, float value) {
    // Nine significant digits bring every float back exactly.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    Write(key, 'f', text);
}

void LocalStoragePrefs::SetText(std::string_view key, std::string_view value) {
    Write(key, 't', value);
}

}  // namespace engine
