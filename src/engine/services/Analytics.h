#pragma once

#include <string_view>

namespace engine {

// Progression statuses as the analytics service numbers them.
enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

// The analytics service: initialised once, then progression events with a status and a name.
// Calls report nothing back; failures stay inside the service.
class Analytics {
public:
    virtual ~Analytics() = default;

    // Starts the service; its configuration comes from its own settings.
    virtual void Initialize() = 0;
    // Records that a level was started or completed, e.g. (Complete, "Level1").
    virtual void ProgressionEvent(ProgressionStatus status, std::string_view name) = 0;
};

}  // namespace engine
