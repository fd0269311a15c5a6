#pragma once

#include <memory>
#include <string_view>

#include "app/SceneBuilder.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Input.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/AdScreen.h"
#include "engine/services/Analytics.h"
#include "engine/services/Device.h"
#include "engine/services/Prefs.h"

namespace app {

// The services a session runs on; not owned, and they must outlive the session.
struct SessionServices {
    engine::Prefs* prefs = nullptr;
    engine::Device* device = nullptr;
    engine::Analytics* analytics = nullptr;
    engine::AdNetwork* ads = nullptr;  // null: no ads at all
    // What the network leaves to the app to draw; null for a network that draws its own ads.
    engine::AdScreen* adScreen = nullptr;
};

// One run of the game: the scene built from content, the frame loop on a backend, and the input
// helpers that scripts, the autoplayer and tests use to act as a player would.
class GameSession {
public:
    // beforeBuild, if given, sees the new scene (and its clock) before the content is built.
    GameSession(const Content& content, engine::Backend& backend, SessionServices services,
                const std::function<void(engine::Scene&)>& beforeBuild = {});
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    engine::Engine& GetEngine() { return engine_; }
    engine::Scene& GetScene() { return *scene_; }
    const BuiltScene& Built() const { return built_; }
    engine::AdScreen* AdsOnScreen() const { return services_.adScreen; }

    void Step(int frames = 1);
    // Runs frames until at least this much more real time has passed.
    void RunFor(double seconds);

    // One drag event over the middle of the play area, delta in pixels, y up.
    void Drag(engine::Vector2 delta);
    void PressKey(engine::Key key);
    // Clicks the named button where it is on screen, as a pointer would. False (and nothing is
    // clicked) when the button is missing, hidden, or covered by something else.
    bool Press(std::string_view button);
    // The centre of an interface object on screen, in pixels, y up.
    std::optional<engine::Vector2> ScreenCentre(const engine::GameObject& object) const;

private:
    // Points the keyboard at the screens that can cover the board.
    void WireKeys(engine::Scene& scene);

    SessionServices services_;
    engine::Backend& backend_;
    std::unique_ptr<engine::Scene> scene_;
    engine::Engine engine_;
    BuiltScene built_;
};

}  // namespace app
