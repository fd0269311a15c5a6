#pragma once

#include <set>
#include <string>

#include "engine/services/Prefs.h"

namespace engine {

// The save store in the browser: each entry is one localStorage item, "rollpaint.<key>", holding
// its type and value as text ("i:3", "f:0.5", "t:hello"), so the keys and types are the desktop
// store's. An item that does not parse (edited by hand, written by something else) reads as
// absent, with one error line per key; the next write replaces it. localStorage writes are
// synchronous, so a returned Set survives the tab being closed.
class LocalStoragePrefs final : public Prefs {
public:
    std::optional<std::int32_t> GetInt(std::string_view key) override;
    std::optional<float> GetFloat(std::string_view key) override;
    std::optional<std::string> GetText(std::string_view key) override;
    bool Has(std::string_view key) override;
    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetText(std::string_view key, std::string_view value) override;

private:
    // The stored value of key when it is of this type ('i', 'f' or 't') and well formed.
    std::optional<std::string> Read(std::string_view key, char type);
    void Write(std::string_view key, char type, std::string_view value);

    std::set<std::string, std::less<>> reported_;
};

}  // namespace engine
