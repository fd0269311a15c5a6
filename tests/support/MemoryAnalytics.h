/*
 * Keeps progression events in call order, whether or not Initialize came first, so a test can
 * compare the whole list at once.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/services/Analytics.h"

namespace engine {

// Records calls in memory, for tests.
class MemoryAnalytics final : public Analytics {
public:
    struct Event {
        ProgressionStatus status;
        std::string name;
        bool operator==(const Event&) const = default;
    };

    void Initialize() override { initialized_ = true; }
    void ProgressionEvent(ProgressionStatus status, std::string_view name) override {
        // The name is copied into a string, since the caller's view need not outlive this call.
        events_.push_back({status, std::string(name)});
    }

    bool Initialized() const { return initialized_; }
    const std::vector<Event>& Events() const { return events_; }

private:
    bool initialized_ = false;
    std::vector<Event> events_;
};

}  // namespace engine
