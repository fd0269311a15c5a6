#pragma once

#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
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

// The device, reporting opened URLs and quit requests.
class TracingDevice final : public engine::Device {
public:
    explicit TracingDevice(engine::Device& inner) : inner_(inner) {}
    int RandomRange(int minInclusive, int maxExclusive) override {
        return inner_.RandomRange(minInclusive, maxExclusive);
    }
    void SetScreenAlwaysOn(bool on) override { inner_.SetScreenAlwaysOn(on); }
    void SetTargetFrameRate(int fps) override { inner_.SetTargetFrameRate(fps); }
    std::string SystemLanguage() override { return inner_.SystemLanguage(); }
    void OpenUrl(std::string_view url) override;
    void Quit() override;
    engine::LocalDateTime LocalNow() override { return inner_.LocalNow(); }
    engine::Culture CurrentCulture() override { return inner_.CurrentCulture(); }

private:
    engine::Device& inner_;
};

// Analytics, reporting every progression event.
class TracingAnalytics final : public engine::Analytics {
public:
    explicit TracingAnalytics(engine::Analytics& inner) : inner_(inner) {}
    void Initialize() override { inner_.Initialize(); }
    void ProgressionEvent(engine::ProgressionStatus status, std::string_view name) override;

private:
    engine::Analytics& inner_;
};

}  // namespace app
