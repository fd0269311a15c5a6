#pragma once

#include "engine/core/Component.h"
#include "engine/services/AdScreen.h"
#include "engine/ui/Ui.h"

namespace app {

// Draws the ads of a network that leaves drawing to the app: the full-screen house ad with its
// countdown and close control, and the bottom banner once it has loaded.
class AdOverlay final : public engine::Component {
public:
    engine::AdScreen* screen = nullptr;  // outlives the scene
    engine::Ref<engine::GameObject> overlay;
    engine::Ref<engine::Label> title;
    engine::Ref<engine::Label> countdown;
    engine::Ref<engine::Button> closeButton;
    engine::Ref<engine::GameObject> banner;

    void Start() override;
    void Update() override;
};

}  // namespace app
