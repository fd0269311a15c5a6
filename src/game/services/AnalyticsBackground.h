#pragma once

#include "engine/core/Component.h"

namespace game {

// Starts the analytics service when the game starts.
class AnalyticsBackground final : public engine::Component {
public:
    void Start() override;
};

}  // namespace game
