#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/services/Prefs.h"

namespace app {

// The store, reporting what became of every write: "save" once it is on the disk,
// "save_pending" while it waits in memory, and "save_flushed" when a retry has written everything
// that waited.
class TracingPrefs final : public engine::Prefs {
public:
    explicit TracingPrefs(engine::Prefs& inner) : inner_(inner) {}
    std::optional<std::int32_t> GetInt(std::string_view key) override { return inner_.GetInt(key); }
    std::optional<float> GetFloat(std::string_view key) override { return inner_.GetFloat(key); }
    std::optional<std::string> GetText(std::string_view key) override {
        return inner_.GetText(key);
    }
    bool Has(std::string_view key) override { return inner_.Has(key); }
    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetText(std::string_view key, std::string_view value) override;
    bool HasPendingWrites() override { return inner_.HasPendingWrites(); }
    void RetryPendingWrites() override;

private:
    // The event for a write just made: whether it reached the disk.
    std::string_view Outcome() { return inner_.HasPendingWrites() ? "save_pending" : "save"; }

    engine::Prefs& inner_;
};

}  // namespace app
