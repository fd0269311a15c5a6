#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/ContentLoader.h"
#include "app/GameSession.h"
#include "app/Script.h"
#include "backends/headless/HeadlessBackend.h"
#include "engine/core/Scene.h"
#include "engine/loop/Engine.h"
#include "engine/services/Log.h"
#include "engine/services/Prefs.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/core/SaveManager.h"
#include "game/level/CreateMap.h"
#include "game/level/solver/Moves.h"
#include "game/play/PlayerMove.h"
#include "platform/simulated/SimulatedAdNetwork.h"
#include "support/MemoryAnalytics.h"
#include "support/TestDevice.h"

struct GameStartOptions {
    bool ads = false;  // a simulated ad network instead of none
    engine::SimulatedAdNetwork::Settings adSettings{};
    engine::Prefs* store = nullptr;  // a store in place of `prefs`
};

// The real game scene from assets/scene.json on the headless backend, with in-memory services
// and every trace event recorded. A test may stop and start the session again on the same store
// to act out a restart.
class GameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::Clear();
        engine::Trace::SetSink(
            [this](std::string_view event, std::initializer_list<engine::TraceField> fields) {
                const engine::Clock* clock = session ? &session->GetScene().GetClock() : nullptr;
                events.push_back(nlohmann::json::parse(engine::Trace::ToJson(
                    clock ? clock->Frame() : 0, clock ? clock->RealTime() : 0, event, fields)));
            });
    }

    void TearDown() override {
        session.reset();
        engine::Trace::SetSink({});
    }

    static const app::Content& SharedContent() {
        static const app::Content content = app::LoadContent(ROLLPAINT_ASSET_DIR);
        return content;
    }

    // Builds the scene (as at a start of the game) and runs its first frame.
    void Start(GameStartOptions options = {}) {
        Build(options);
        session->Step();
    }

    // Builds the scene as Start does but runs no frame: every component has woken and none has
    // started, so a test can change their fields first. analyticsService, when given, stands in
    // for `analytics`.
    void Build(GameStartOptions options = {}, engine::Analytics* analyticsService = nullptr) {
        session.reset();
        game::SaveManager::instanceAlive = false;
        ads = options.ads ? std::make_unique<engine::SimulatedAdNetwork>(options.adSettings)
                          : nullptr;
        session = std::make_unique<app::GameSession>(
            SharedContent(), backend,
            app::SessionServices{options.store ? options.store : &prefs, &device,
                                 analyticsService ? analyticsService : &analytics, ads.get(),
                                 ads.get()});
        // The network runs on the session's clock, ahead of everything else in a frame.
        if (engine::SimulatedAdNetwork* network = ads.get()) {
            engine::Scene& scene = session->GetScene();
            session->GetEngine().AddFrameHook(
                [network, &scene] { network->Advance(scene.GetClock().RealTime()); });
        }
    }

    // Steps until done() holds, for at most maxSeconds of real time; whether it came to hold.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        double until = session->GetScene().GetClock().RealTime() + maxSeconds;
        while (!done()) {
            if (session->GetScene().GetClock().RealTime() >= until) return false;
            session->Step();
        }
        return true;
    }

    // The object the content gives this role, or nullptr.
    engine::GameObject* Role(std::string_view name) const { return session->Built().Role(name); }

    // Events recorded since index `from` of `events`, with this name.
    std::vector<nlohmann::json> EventsNamedSince(std::size_t from, const std::string& name) const {
        std::vector<nlohmann::json> found;
        for (std::size_t i = from; i < events.size(); ++i) {
            if (events[i]["event"] == name) found.push_back(events[i]);
        }
        return found;
    }

    // Accepts the consent screen if it is up and presses next; swipes are accepted afterwards.
    void StartPlaying() {
        if (session->Press("acceptButton")) session->Step();
        ASSERT_TRUE(session->Press("nextButton"));
        session->RunFor(1.0);
    }

    std::vector<nlohmann::json> EventsNamed(const std::string& name) const {
        std::vector<nlohmann::json> found;
        for (const auto& e : events) {
            if (e["event"] == name) found.push_back(e);
        }
        return found;
    }

    // The ball of the current board, or nullptr; never brings one into being.
    static game::PlayerMove* Ball() { return game::PlayerMove::Existing(); }

    // Replaces the board with one built from rows of cell digits ('0' floor, '1' wall, '2' ball)
    // and lets its ball take input, as the next button would.
    void BuildBoard(const std::vector<std::string_view>& rows) {
        game::CreateMap::Instance()->ClearBoard();
        session->Step();
        game::LevelGrid grid;
        for (std::string_view row : rows) {
            std::vector<std::uint8_t>& codes = grid.emplace_back();
            for (char c : row) codes.push_back(static_cast<std::uint8_t>(c - '0'));
        }
        game::CreateMap::Instance()->BuildBoard(grid);
        if (game::PlayerMove* ball = Ball()) ball->SetInputEnabled(true);
    }

    // One drag, then frames until the roll it started (if any) is over.
    void Swipe(engine::Vector2 delta, int maxFrames = 600) {
        session->Drag(delta);
        session->Step();
        for (int i = 0; i < maxFrames && Ball() && Ball()->isMoving; ++i) session->Step();
    }

    // The drag that plays one solver move, as a script's swipe makes it.
    static engine::Vector2 SwipeFor(game::levels::Dir move) {
        return game::levels::KeyFor(move).way * app::kSwipePixels;
    }

    // The four swipes that paint every cell of level 1, each waited out.
    void SolveFirstLevel() {
        using game::levels::Dir;
        for (Dir d : {Dir::Right, Dir::Down, Dir::Left, Dir::Up}) Swipe(SwipeFor(d));
    }

    // One gesture over the play area made of several move events of delta, one per frame.
    void DragInSteps(engine::Vector2 delta, int moves) {
        engine::GameObject* area = session->Built().Role("playArea");
        ASSERT_NE(area, nullptr);
        engine::Vector2 at = session->ScreenCentre(*area).value_or(engine::Vector2{});
        using Type = engine::InputEvent::Type;
        session->GetEngine().InjectInput({Type::PointerDown, at, {}, {}});
        for (int i = 0; i < moves; ++i) {
            at = at + delta;
            session->GetEngine().InjectInput({Type::PointerMove, at, delta, {}});
            session->Step();
        }
        session->GetEngine().InjectInput({Type::PointerUp, at, {}, {}});
        session->Step();
    }

    // Waits for the win panel, presses next and waits until the next board stands.
    void GoToNextLevel() {
        for (int i = 0; i < 600 && !session->Press("nextButton"); ++i) session->Step();
        session->RunFor(0.6);
    }

    // The "sound" events of one sound name.
    std::vector<nlohmann::json> SoundsNamed(const std::string& name) const {
        std::vector<nlohmann::json> found;
        for (const auto& e : EventsNamed("sound")) {
            if (e["name"] == name) found.push_back(e);
        }
        return found;
    }

    std::uint64_t CurrentFrame() { return session->GetScene().GetClock().Frame(); }

    engine::MemoryPrefs prefs;
    engine::TestDevice device;
    engine::MemoryAnalytics analytics;
    backends::HeadlessBackend backend;
    std::unique_ptr<engine::SimulatedAdNetwork> ads;
    std::unique_ptr<app::GameSession> session;
    std::vector<nlohmann::json> events;
};

// A bare scene on the headless backend (stepped 1/60 s clock) with the in-memory services and no
// game content, for the managers that work on their own. Every manager a test reaches is created
// on demand.
class BareSceneFixture : public ::testing::Test {
protected:
    BareSceneFixture() {
        engine::Log::Clear();
        game::SaveManager::instanceAlive = false;
        engine::Services::Install(&prefs, &device, nullptr, &analytics);
    }
    ~BareSceneFixture() override { engine::Services::Install(nullptr, nullptr, nullptr, nullptr); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.Step();
    }

    engine::MemoryPrefs prefs;
    engine::TestDevice device;
    engine::MemoryAnalytics analytics;
    backends::HeadlessBackend backend;
    engine::Scene scene;
    engine::Engine engine{scene, backend};
};
