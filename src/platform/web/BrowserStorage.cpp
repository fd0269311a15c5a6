/*
 * Reads and writes localStorage through two JavaScript functions that catch what the browser
 * throws and answer 0 instead, which the C++ side turns into an empty optional or false.
 */
#include "platform/web/BrowserStorage.h"

#include <emscripten.h>

#include <cstdlib>

// clang-format off
EM_JS(char*, rollpaint_storage_get, (const char* key, int keyLength), {
    try {
        var value = localStorage.getItem(UTF8ToString(key, keyLength));
        // An absent item is null, while a stored empty string goes on to fill a one-byte buffer,
        // so callers can tell the two apart.
        if (value === null) return 0;
        var size = lengthBytesUTF8(value) + 1;
        var text = _malloc(size);
        stringToUTF8(value, text, size);
        return text;
    } catch (e) {
        return 0;
    }
});

EM_JS(int, rollpaint_storage_set, (const char* key, int keyLength, const char* value,
                                   int valueLength), {
    try {
        localStorage.setItem(UTF8ToString(key, keyLength), UTF8ToString(value, valueLength));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

namespace engine {

std::optional<std::string> StorageGet(std::string_view key) {
    char* text = rollpaint_storage_get(key.data(), static_cast<int>(key.size()));
    if (!text) return std::nullopt;
    std::string value(text);
    // The buffer came from _malloc on the script side, and value already holds its own copy.
    std::free(text);
    return value;
}

bool StorageSet(std::string_view key, std::string_view value) {
    return rollpaint_storage_set(key.data(), static_cast<int>(key.size()), value.data(),
                                 static_cast<int>(value.size())) != 0;
}

}  // namespace engine
