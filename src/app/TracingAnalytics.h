/*
 * Wraps an Analytics so that progression events are traced as well as forwarded, while Initialize
 * passes straight through.
 */
#pragma once

#include <string_view>

#include "engine/services/Analytics.h"

namespace app {

// Analytics, reporting every progression event.
class TracingAnalytics final : public engine::Analytics {
public:
    explicit TracingAnalytics(engine::Analytics& inner) : inner_(inner) {}
    void Initialize() override { inner_.Initialize(); }
    void ProgressionEvent(engine::ProgressionStatus status, std::string_view name) override;

private:
    // Not owned: the wrapped object must outlive this one.
    engine::Analytics& inner_;
};

}  // namespace app
