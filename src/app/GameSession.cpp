/*
 * Builds a scene from content, drives its frames and turns scripted actions into engine input
 * events. The constructor installs the services, builds the scene and wires the ad overlay and
 * keyboard to objects looked up by role in built_, which Drag and Press query again later. The
 * input helpers only inject events and run no frames themselves; Step and RunFor do that. The
 * services are installed through a static call and cleared by the destructor, so two sessions must
 * not overlap.
 */
#include "app/GameSession.h"

#include "app/AdOverlay.h"
#include "engine/core/GameObject.h"
#include "engine/services/Device.h"
#include "engine/services/Services.h"
#include "game/play/KeyboardInput.h"

namespace app {

GameSession::GameSession(const Content& content, engine::Backend& backend, SessionServices services,
                         const std::function<void(engine::Scene&)>& beforeBuild)
    : services_(services), backend_(backend), scene_(std::make_unique<engine::Scene>()),
      engine_(*scene_, backend) {
    // The hook runs before Services::Install, so it cannot count on this session's services.
    if (beforeBuild) beforeBuild(*scene_);
    // Installed ahead of Load so that code run while the scene is built already finds the
    // services.
    engine::Services::Install(services.prefs, services.device, services.ads, services.analytics);
    scene_->Load([&](engine::Scene& s) {
        // built_ has to be filled first: the role lookups below and in WireKeys read it.
        built_ = BuildScene(s, content);
        auto* overlay = s.CreateObject("AdOverlay")->AddComponent<AdOverlay>();
        overlay->screen = services.adScreen;
        overlay->overlay = built_.Role("adOverlay");
        if (auto* o = built_.Role("adTitle")) overlay->title = o->GetComponent<engine::Label>();
        if (auto* o = built_.Role("adCountdown"))
            overlay->countdown = o->GetComponent<engine::Label>();
        overlay->closeButton = built_.ButtonOf("adClose");
        overlay->banner = built_.Role("banner");
        WireKeys(s);
    });
}

// Wires the first KeyboardInput found and does nothing when the scene has none.
void GameSession::WireKeys(engine::Scene& scene) {
    auto found = scene.FindObjectsOfType<game::KeyboardInput>();
    if (found.empty()) return;
    game::KeyboardInput* keys = found.front();
    auto layer = [this](std::string_view panel, std::string_view close, std::string_view accept,
                        bool modal) {
        return game::KeyLayer{built_.Role(panel), built_.ButtonOf(close), built_.ButtonOf(accept),
                              modal};
    };
    // Topmost first, as they are drawn.
    keys->layers = {layer("adOverlay", "adClose", "", true),
                    layer("quitPanel", "quitNoButton", "quitYesButton", true),
                    layer("consentPanel", "", "acceptButton", true),
                    layer("requestPanel", "Close", "", true),
                    layer("settingsPanel", "closeSettingsButton", "", false),
                    layer("winPanel", "", "nextButton", false)};
    keys->quitPanel = built_.Role("quitPanel");
    keys->quitYesButton = built_.ButtonOf("quitYesButton");
    keys->quitNoButton = built_.ButtonOf("quitNoButton");
    keys->focusRing = built_.Role("focusRing");
}

GameSession::~GameSession() {
    // The scene goes first: its components still call the services as they are destroyed.
    scene_.reset();
    engine::Services::Install(nullptr, nullptr, nullptr, nullptr);
}

void GameSession::Step(int frames) {
    for (int i = 0; i < frames && !engine_.QuitRequested(); ++i) engine_.Step();
}

// The deadline is on the scene clock's real time, so the number of frames depends on how far each
// Step moves it. A quit request ends the wait early.
void GameSession::RunFor(double seconds) {
    double until = scene_->GetClock().RealTime() + seconds;
    while (!engine::Reached(scene_->GetClock().RealTime(), until) && !engine_.QuitRequested()) {
        engine_.Step();
    }
}

// The layout rectangle is in canvas units, and the scale of the root object's canvas turns it into
// pixels: with a scale of 2, a centre at (100, 50) becomes (200, 100). Empty without a
// RectTransform or a root Canvas.
std::optional<engine::Vector2> GameSession::ScreenCentre(const engine::GameObject& object) const {
    auto* rect = object.GetComponent<engine::RectTransform>();
    if (!rect) return std::nullopt;
    const engine::Transform* t = &object.GetTransform();
    while (t->Parent()) t = t->Parent();
    auto* canvas = t->GetGameObject().GetComponent<engine::Canvas>();
    if (!canvas) return std::nullopt;
    engine::Vector2 screen = backend_.ScreenSize();
    return rect->CanvasRectOf(screen).Center() * canvas->Scale(screen);
}

// Without a play area the drag starts mid-screen. Only the move event carries delta; down and up
// give just positions.
void GameSession::Drag(engine::Vector2 delta) {
    engine::GameObject* area = built_.Role("playArea");
    engine::Vector2 at =
        area ? ScreenCentre(*area).value_or(engine::Vector2{}) : backend_.ScreenSize() * 0.5f;
    using Type = engine::InputEvent::Type;
    engine_.InjectInput({Type::PointerDown, at, {}, {}});
    engine_.InjectInput({Type::PointerMove, at + delta, delta, {}});
    engine_.InjectInput({Type::PointerUp, at + delta, {}, {}});
}

void GameSession::PressKey(engine::Key key) {
    engine_.InjectInput({engine::InputEvent::Type::KeyDown, {}, {}, key});
}

bool GameSession::Press(std::string_view button) {
    engine::GameObject* target = built_.Role(button);
    if (!target || !target->ActiveInHierarchy()) return false;
    auto at = ScreenCentre(*target);
    // The hit test at the centre must return the button itself, so a panel that takes the hit
    // there makes the press fail.
    if (!at || engine::EventSystem::ElementAt(*at, backend_.ScreenSize()) != target) return false;
    using Type = engine::InputEvent::Type;
    engine_.InjectInput({Type::PointerDown, *at, {}, {}});
    engine_.InjectInput({Type::PointerUp, *at, {}, {}});
    return true;
}

}  // namespace app
