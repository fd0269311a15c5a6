/*
 * Runs the real frame loop on the headless backend and checks what a frame does, in which order
 * and on which thread. The tests queue input or post work, take steps, then compare the record
 * left through See, the clock or the count of drawn frames with what is expected. The record is
 * one list shared by the program, so set-up noise is emptied out before the part being measured.
 * Tests outside the fixture build the scene and backend before the loop, which is made from both
 * and so is destroyed first.
 */
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "EngineFixture.h"
#include "engine/loop/Input.h"
#include "engine/ui/Ui.h"

namespace enginetest {
namespace {

using engine::GameObject;
using engine::InputEvent;
using engine::Routine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The headless backend, with its render and present calls put on the record.
class RecordingBackend final : public engine::Backend {
public:
    std::int64_t NextFrame() override { return inner.NextFrame(); }
    void PollInput(std::vector<InputEvent>& events) override { inner.PollInput(events); }
    engine::Vector2 ScreenSize() const override { return inner.ScreenSize(); }
    engine::TextMeasurer& Text() override { return inner.Text(); }
    // The entry is made before the call is passed on, so it marks when the loop asked for drawing.
    void Render(const engine::Frame& frame) override {
        See("render");
        inner.Render(frame);
    }
    void Present(const engine::Frame& frame) override {
        See("present");
        inner.Present(frame);
    }

    // Public so that a test can ask the wrapped backend for its count of rendered frames.
    backends::HeadlessBackend inner;
};

InputEvent Pointer(InputEvent::Type type, engine::Vector2 position) {
    InputEvent event;
    event.type = type;
    event.position = position;
    return event;
}

// The text is taken by value because a coroutine keeps its own copy of such a parameter across the
// suspension; a reference to the caller's temporary string would dangle by the time See runs.
Routine SayNextFrame(std::string what) {
    co_await engine::NextFrame{};
    See(what);
}

// Puts one source of work for each stage of a frame into a single scene, so that one list shows
// the whole order. The set-up calls are deliberately not in the order of the stages: the routine
// is started and the object destroyed before the hook, the posted work and the input are added.
TEST(LoopOrderTest, AFrameRunsInputThenStartsUpdatesRoutinesDestructionAndRender) {
    Seen().clear();
    engine::Scene scene;
    RecordingBackend backend;
    engine::Engine loop(scene, backend);

    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    GameObject* buttonObject = scene.CreateObject("Button", &canvas->GetTransform());
    buttonObject->AddComponent<engine::RectTransform>();
    buttonObject->AddComponent<engine::Button>()->AddListener([] { See("input"); });
    scene.CreateObject("New")->AddComponent<Recorder>();
    GameObject* doomed = scene.CreateObject("Doomed");
    doomed->AddComponent<Recorder>()->recordUpdates = false;
    scene.CreateObject("Routines")->AddComponent<Host>()->StartRoutine(SayNextFrame("routine"));
    // Destroy only marks the object here: the expected list still has its Start, and its OnDisable
    // and OnDestroy come after the routines. With recordUpdates off, the list does not show
    // whether it was updated.
    scene.Destroy(doomed);
    loop.AddFrameHook([&] { See("hook at frame " + std::to_string(scene.GetClock().Frame())); });
    loop.PostToMainThread([] { See("posted"); });
    // A press and a release at the same point, both handled in one frame, are enough for a click.
    loop.InjectInput(Pointer(InputEvent::Type::PointerDown, {270, 480}));
    loop.InjectInput(Pointer(InputEvent::Type::PointerUp, {270, 480}));
    // Drops the hooks that ran during set-up, such as Awake, so that the list starts with the
    // frame itself.
    Seen().clear();

    loop.Step();
    // The hook already reads frame 1, so the clock moves on before the hooks run. Both Start calls
    // come before the first Update, rather than each object starting and updating in turn.
    EXPECT_THAT(TakeSeen(), ElementsAre("hook at frame 1", "posted", "input", "New:Start",
                                        "Doomed:Start", "New:Update", "routine", "Doomed:OnDisable",
                                        "Doomed:OnDestroy", "render", "present"));
    loop.Step();
    // Starts, posted work, the click and the routine happen once; the frame hook, updates and
    // drawing come back.
    EXPECT_THAT(TakeSeen(), ElementsAre("hook at frame 2", "New:Update", "render", "present"));
    EXPECT_EQ(backend.inner.RenderedFrames(), 2);
    Seen().clear();
}

using LoopTest = EngineTest;

TEST_F(LoopTest, KeysPressedInAFrameReadAsDownOnlyInThatFrame) {
    std::vector<bool> confirmDown, backDown;
    auto* recorder = scene.CreateObject("Reader")->AddComponent<Recorder>();
    recorder->recordUpdates = false;
    recorder->onUpdate = [&](Recorder&) {
        confirmDown.push_back(engine::Input::GetKeyDown(engine::Key::Confirm));
        backDown.push_back(engine::Input::GetKeyDown(engine::Key::Back));
    };
    InputEvent key;
    key.type = InputEvent::Type::KeyDown;
    key.key = engine::Key::Confirm;
    // One frame without the key gives the first false. The key is then injected between frames, so
    // the next two give true and false.
    Step();
    engine.InjectInput(key);
    Step(2);
    EXPECT_THAT(confirmDown, ElementsAre(false, true, false));
    EXPECT_THAT(backDown, ElementsAre(false, false, false));
}

// Minimising and restoring the window reach every started component as a pause and a resume.
TEST_F(LoopTest, PauseAndResumeEventsReachThePauseHook) {
    scene.CreateObject("Listener")->AddComponent<Recorder>()->recordUpdates = false;
    Step();
    TakeSeen();
    // Both events wait for the same frame, which must deliver both hooks in order and not cancel
    // one against the other.
    for (auto type : {InputEvent::Type::Pause, InputEvent::Type::Resume}) {
        InputEvent e;
        e.type = type;
        engine.InjectInput(e);
    }
    Step();
    EXPECT_THAT(TakeSeen(), ElementsAre("Listener:Pause", "Listener:Resume"));
}

// Paused, the game stands still: no time passes, nothing updates or draws, and the next pause
// (a focus loss after a minimise) does not run the hook twice. Resumed, it goes on where it was.
TEST_F(LoopTest, WhilePausedTheClockUpdatesAndDrawingStop) {
    auto* recorder = scene.CreateObject("Listener")->AddComponent<Recorder>();
    Step();
    TakeSeen();
    auto send = [this](InputEvent::Type type) {
        InputEvent e;
        e.type = type;
        engine.InjectInput(e);
    };
    send(InputEvent::Type::Pause);
    // This step is covered by the list checked below, which holds the pause and no Update: the
    // frame that takes in the pause already leaves the game standing.
    Step();
    double pausedAt = Clock().RealTime();
    long long drawn = backend.RenderedFrames();
    send(InputEvent::Type::Pause);
    // Thirty frames would add half a second to a running clock.
    Step(30);
    EXPECT_TRUE(engine.Paused());
    // Compared exactly, not within a tolerance, because a paused clock must not be touched at all.
    // Game time equals real time here since the time scale is 1.
    EXPECT_EQ(Clock().RealTime(), pausedAt);
    EXPECT_EQ(Clock().Time(), pausedAt);
    EXPECT_EQ(backend.RenderedFrames(), drawn);
    EXPECT_THAT(TakeSeen(), ElementsAre("Listener:Pause"));

    // The frame that brings the game back does not count the time it was away.
    send(InputEvent::Type::Resume);
    Step();
    EXPECT_FALSE(engine.Paused());
    EXPECT_THAT(TakeSeen(), ElementsAre("Listener:Resume", "Listener:Update"));
    EXPECT_EQ(Clock().RealTime(), pausedAt);
    EXPECT_EQ(backend.RenderedFrames(), drawn + 1);
    // The frame after the return is an ordinary one again and adds a sixtieth of a second.
    Step();
    EXPECT_NEAR(Clock().RealTime(), pausedAt + 1.0 / 60, 1e-6);
    EXPECT_TRUE(recorder->IsActiveAndEnabled());
}

TEST_F(LoopTest, WorkPostedFromAnotherThreadRunsOnTheMainThreadAtTheNextFrame) {
    const std::thread::id mainThread = std::this_thread::get_id();
    // Touched only by the posted work, which runs on the main thread.
    std::vector<int> order;
    std::vector<std::uint64_t> frames;
    bool allOnMain = true;
    // Makes a piece of work that notes its number, its frame and whether it ran on the main
    // thread. The number is copied because it is a parameter of the outer lambda and is gone when
    // the work runs; the rest is captured by reference and outlives the steps.
    auto work = [&](int n) {
        return [&, n] {
            order.push_back(n);
            frames.push_back(scene.GetClock().Frame());
            allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
        };
    };

    Step();
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) engine.PostToMainThread(work(i));
    });
    // Joining first makes sure all three posts are done, so an empty list means that posting ran
    // nothing, not that the thread was late.
    poster.join();
    EXPECT_THAT(order, IsEmpty()) << "posting runs nothing";
    Step();
    EXPECT_THAT(order, ElementsAre(0, 1, 2));
    // One step came before the posts, so the next one is frame 2, and all three pieces run in it.
    EXPECT_THAT(frames, ElementsAre(2u, 2u, 2u));
    EXPECT_TRUE(allOnMain);

    // Posted while the main thread is stepping: everything arrives once, in order.
    order.clear();
    constexpr int kPosts = 500;
    std::atomic<bool> finished{false};
    std::thread busy([&] {
        for (int i = 0; i < kPosts; ++i) engine.PostToMainThread(work(i));
        // Set after the last post, so once the main thread sees it, all the work is already queued
        // or run.
        finished.store(true);
    });
    while (!finished.load()) Step();
    busy.join();
    // Picks up work posted after the last step in the loop had taken its share.
    Step();
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) EXPECT_EQ(order[i], i);
    EXPECT_TRUE(allOnMain);

    // Work posted by posted work waits for the frame after.
    order.clear();
    engine.PostToMainThread([&] { engine.PostToMainThread(work(7)); });
    Step();
    EXPECT_THAT(order, IsEmpty());
    Step();
    EXPECT_THAT(order, ElementsAre(7));
}

TEST(LoopRunTest, RunStopsOnQuitOrAfterMaxFrames) {
    struct Case {
        const char* name;
        // 0 means no limit, as the third case relies on.
        long long maxFrames;
        int quitInUpdate;  // 0: never
        bool quitEvent;
        long long expectedFrames;
    };
    // The frame that asks to quit is still finished and drawn: quitting in update 5 gives 5
    // frames, and a quit event waiting at the start gives 1 frame, not 0.
    const Case cases[] = {
        {"frame limit", 7, 0, false, 7},
        {"quit from game code", 100, 5, false, 5},
        {"quit from game code, no limit", 0, 12, false, 12},
        {"quit event", 100, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Scene scene;
        backends::HeadlessBackend backend;
        engine::Engine loop(scene, backend);
        auto* recorder = scene.CreateObject("Quitter")->AddComponent<Recorder>();
        recorder->recordUpdates = false;
        recorder->onUpdate = [&](Recorder& self) {
            // The recorder raises its count before calling this, so the first update sees 1 and a
            // quitInUpdate of 0 never matches.
            if (self.updates == c.quitInUpdate) engine::Engine::Current()->Quit();
        };
        if (c.quitEvent) {
            InputEvent quit;
            quit.type = InputEvent::Type::Quit;
            loop.InjectInput(quit);
        }
        loop.Run(c.maxFrames);
        EXPECT_EQ(backend.RenderedFrames(), c.expectedFrames);
        EXPECT_EQ(loop.QuitRequested(), c.quitInUpdate != 0 || c.quitEvent);
        EXPECT_EQ(scene.GetClock().Frame(), static_cast<std::uint64_t>(c.expectedFrames));
    }
    Seen().clear();
}

TEST(LoopCurrentTest, TheCurrentEngineReadsNullOnceItIsGoneAndIsSafeToReadFromAnyThread) {
    {
        engine::Scene scene;
        backends::HeadlessBackend backend;
        engine::Engine loop(scene, backend);
        EXPECT_EQ(engine::Engine::Current(), &loop);
    }
    EXPECT_EQ(engine::Engine::Current(), nullptr);

    // A service thread polls for the engine while engines come and go on the main thread.
    std::atomic<bool> done{false};
    std::thread service([&] {
        // The pointer is read but not followed, since the engine it names may be destroyed at any
        // moment.
        while (!done.load()) {
            (void)engine::Engine::Current();
        }
    });
    for (int i = 0; i < 50; ++i) {
        engine::Scene scene;
        backends::HeadlessBackend backend;
        engine::Engine loop(scene, backend);
        loop.Step();
    }
    // Must come before the join, which would otherwise wait forever on the polling loop.
    done.store(true);
    service.join();
    EXPECT_EQ(engine::Engine::Current(), nullptr);
}

TEST_F(LoopTest, TheClockStepsScaledAndRealTime) {
    // At 60 frames a second, 120 frames are 2 seconds on both clocks.
    Step(120);
    EXPECT_EQ(Clock().Frame(), 120u);
    EXPECT_NEAR(Clock().RealTime(), 2.0, 1e-6);
    EXPECT_NEAR(Clock().Time(), 2.0, 1e-6);
    EXPECT_NEAR(Clock().DeltaTime(), 1.0f / 60, 1e-7f);
    EXPECT_NEAR(Clock().UnscaledDeltaTime(), 1.0f / 60, 1e-7f);

    // At half speed, 60 frames add 1 second of real time and 0.5 of game time: 3.0 and 2.5.
    Clock().SetTimeScale(0.5f);
    Step(60);
    EXPECT_NEAR(Clock().DeltaTime(), 1.0f / 120, 1e-7f);
    EXPECT_NEAR(Clock().UnscaledDeltaTime(), 1.0f / 60, 1e-7f);
    EXPECT_NEAR(Clock().Time(), 2.5, 1e-6);
    EXPECT_NEAR(Clock().RealTime(), 3.0, 1e-6);

    // Scale 0 freezes game time at 2.5, while 30 more frames bring real time to 3.5.
    Clock().SetTimeScale(0);
    Step(30);
    EXPECT_EQ(Clock().DeltaTime(), 0);
    EXPECT_NEAR(Clock().Time(), 2.5, 1e-6);
    EXPECT_NEAR(Clock().RealTime(), 3.5, 1e-6);

    Clock().SetTimeScale(-3);
    EXPECT_EQ(Clock().TimeScale(), 0) << "no running backwards";

    // A long gap moves real time by all of it and game time by a quarter second at most.
    Clock().SetTimeScale(1);
    // The argument is in nanoseconds, so this is 3 seconds: real time goes from 3.5 to 6.5, game
    // time from 2.5 to 2.75. The unscaled delta reports the full 3 seconds, without the cap.
    Clock().Advance(3'000'000'000);
    EXPECT_NEAR(Clock().RealTime(), 6.5, 1e-6);
    EXPECT_NEAR(Clock().Time(), 2.75, 1e-6);
    EXPECT_NEAR(Clock().UnscaledDeltaTime(), 3.0f, 1e-6f);

    // The static readings follow the current scene's clock.
    EXPECT_EQ(engine::Time::Frame(), Clock().Frame());
    EXPECT_EQ(engine::Time::Now(), Clock().Time());
    EXPECT_EQ(engine::Time::RealTime(), Clock().RealTime());
    EXPECT_EQ(engine::Time::UnscaledDeltaTime(), Clock().UnscaledDeltaTime());
}

}  // namespace
}  // namespace enginetest
