#pragma once

#include <functional>

#include "engine/core/Component.h"

namespace app {

// The desktop's keys for the main screen: Enter/Space press the next button when it is on screen;
// Escape closes the settings panel, or else asks the game to quit.
class DesktopKeys final : public engine::Component {
public:
    std::function<bool(const char* button)> press;  // clicks a button if it is on screen
    std::function<bool()> settingsOpen;
    std::function<void()> quit;

    void Update() override;
};

}  // namespace app
