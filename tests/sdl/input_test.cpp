/*
 * Checks how SDL events become the engine's input events. InputTranslator takes events one at a
 * time through Translate and appends results to a list; pointer motion is gathered and handed over
 * as a single event, at the latest when EndFrame closes the frame. It remembers held buttons,
 * fingers, sticks and reasons for being away between calls, so the order of events matters and a
 * case that must start afresh needs a new translator. Expected positions are in drawable pixels
 * with y growing upwards, while SDL's mouse positions are in window units with y growing
 * downwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "backends/sdl/SdlInput.h"

namespace {

using backends::InputTranslator;
using engine::InputEvent;
using engine::Key;
using Type = engine::InputEvent::Type;

// The default device id stands for an ordinary mouse. SDL_TOUCH_MOUSEID marks the mouse events
// that SDL makes up from touches.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, unlike the mouse's window
// units.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event KeyDown(SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// SDL puts all window changes under one event type; the kind of change is in a second field.
SDL_Event Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

class InputTest : public ::testing::Test {
protected:
    // A 540 x 960 window on a 2x screen: 1080 x 1920 drawable pixels.
    InputTest() { input.SetSizes({540, 960}, {1080, 1920}); }

    // Plays the events as one frame and returns what came out. The translator keeps its state
    // afterwards, so a button pressed in one call is still held in the next.
    std::vector<InputEvent> Feed(std::initializer_list<SDL_Event> events) {
        std::vector<InputEvent> out;
        for (const SDL_Event& e : events) input.Translate(e, out);
        input.EndFrame(out);
        return out;
    }

    InputTranslator input;
};

TEST_F(InputTest, MouseDragIsInDrawablePixelsWithYUp) {
    // The first of two frames, with the button still held when it ends. With a scale of 2 and a
    // drawable height of 1920, window (100, 900) becomes (200, 1920 - 1800) = (200, 120). The
    // hover at (10, 10) has to come out before the press that follows it.
    auto out = Feed(
        {MouseMotion(10, 10), MouseButton(SDL_MOUSEBUTTONDOWN, 100, 900), MouseMotion(110, 880)});
    auto next = Feed(
        {MouseMotion(130, 870), MouseButton(SDL_MOUSEBUTTONUP, 130, 870), MouseMotion(200, 200)});
    out.insert(out.end(), next.begin(), next.end());
    // Motion without a button held is no drag but a hover, at the mouse's latest position.
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].type, Type::PointerHover);
    EXPECT_EQ(out[0].position, (engine::Vector2{20, 1900}));
    EXPECT_EQ(out[1].type, Type::PointerDown);
    EXPECT_EQ(out[1].position, (engine::Vector2{200, 120}));
    EXPECT_EQ(out[2].type, Type::PointerMove);
    EXPECT_EQ(out[2].position, (engine::Vector2{220, 160}));
    EXPECT_EQ(out[2].delta, (engine::Vector2{20, 40}));  // moved up the screen: +y
    EXPECT_EQ(out[3].delta, (engine::Vector2{40, 20}));
    EXPECT_EQ(out[4].type, Type::PointerUp);
    EXPECT_EQ(out[4].position, (engine::Vector2{260, 180}));
    EXPECT_EQ(out[5].type, Type::PointerHover);
    EXPECT_EQ(out[5].position, (engine::Vector2{400, 1520}));

    // Leaving the window hovers nowhere on the screen.
    auto left = Feed({MouseMotion(5, 5), Window(SDL_WINDOWEVENT_LEAVE)});
    // The motion and the leave share a frame, and the later position replaces the earlier, so one
    // hover comes out.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].type, Type::PointerHover);
    EXPECT_LT(left[0].position.x, 0);
}

// A frame's motion reaches the game as one move with the summed delta: many small OS events add
// up to what one large one would be, and a slow drag stays a series of small moves.
TEST_F(InputTest, MotionWithinAFrameIsSummedIntoOneMove) {
    struct Case {
        const char* name;
        int framesOfMotion;
        int eventsPerFrame;
        int stepPixels;  // window pixels per event; two drawable pixels each
        std::size_t moves;
        float deltaPerMove;
    };
    // The deltas are in drawable pixels: 30 events of 8 window pixels at scale 2 make 480, and one
    // event of 3 makes 6.
    const Case cases[] = {
        {"thirty 8 px events in one frame", 1, 30, 8, 1, 480},
        {"one 3 px event a frame", 20, 1, 3, 20, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended with the button still held, so the translator is replaced. That
        // also drops its sizes, which have to be set again.
        input = {};
        input.SetSizes({540, 960}, {1080, 1920});
        std::vector<InputEvent> out;
        int x = 100;
        input.Translate(MouseButton(SDL_MOUSEBUTTONDOWN, x, 500), out);
        input.EndFrame(out);
        for (int f = 0; f < c.framesOfMotion; ++f) {
            for (int e = 0; e < c.eventsPerFrame; ++e) {
                x += c.stepPixels;
                input.Translate(MouseMotion(x, 500), out);
            }
            input.EndFrame(out);
        }
        input.EndFrame(out);  // nothing moved since: nothing more
        // One more than the moves, for the press at the start.
        ASSERT_EQ(out.size(), c.moves + 1);
        for (std::size_t i = 1; i < out.size(); ++i) {
            EXPECT_EQ(out[i].type, Type::PointerMove);
            EXPECT_EQ(out[i].delta, (engine::Vector2{c.deltaPerMove, 0}));
        }
        // Summing must not lose the end point: the first case ends at x = 100 + 30 * 8 = 340, so
        // 680 drawable pixels. The y is 1920 - 2 * 500 = 920.
        EXPECT_EQ(out.back().position, (engine::Vector2{static_cast<float>(x * 2), 920}));
    }
}

TEST_F(InputTest, TouchCountsOnceAndOnlyTheFirstFinger) {
    // Nine events give three. Finger 7 owns the drag, so finger 8 adds nothing, and lifting it
    // does not end the drag. The mouse events carrying the touch id repeat what the finger events
    // already said and are dropped; counting them would press twice.
    auto out =
        Feed({Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f),
              MouseButton(SDL_MOUSEBUTTONDOWN, 135, 720, SDL_TOUCH_MOUSEID),
              Finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f), Finger(SDL_FINGERMOTION, 8, 0.8f, 0.1f),
              Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), MouseMotion(270, 480, SDL_TOUCH_MOUSEID),
              Finger(SDL_FINGERUP, 8, 0.8f, 0.1f), Finger(SDL_FINGERUP, 7, 0.5f, 0.5f),
              MouseButton(SDL_MOUSEBUTTONUP, 270, 480, SDL_TOUCH_MOUSEID)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].type, Type::PointerDown);
    // 0.25 * 1080 = 270 across, and 1920 - 0.75 * 1920 = 480 up.
    EXPECT_EQ(out[0].position, (engine::Vector2{270, 480}));
    EXPECT_EQ(out[1].type, Type::PointerMove);
    EXPECT_EQ(out[1].position, (engine::Vector2{540, 960}));
    EXPECT_EQ(out[1].delta, (engine::Vector2{270, 480}));
    EXPECT_EQ(out[2].type, Type::PointerUp);
}

TEST_F(InputTest, OtherMouseButtonsAndLostFocus) {
    auto out =
        Feed({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT), MouseMotion(20, 20)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, Type::PointerHover) << "a right-button drag only moves the mouse";
    out = Feed({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10), Window(SDL_WINDOWEVENT_FOCUS_LOST),
                MouseMotion(20, 20)});
    // The press, then the three below. The release comes before the pause, so the game is not left
    // paused in the middle of a drag.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1].type, Type::PointerUp);  // a drag cut short still ends
    EXPECT_EQ(out[2].type, Type::Pause);
    EXPECT_EQ(out[3].type, Type::PointerHover);  // then the mouse only moves
}

// The game is away while minimised, hidden or unfocused: one pause when the first of these
// comes, one resume when the last goes.
TEST(InputAwayTest, PausesOnceAndResumesWhenNothingKeepsTheGameAway) {
    struct Case {
        std::vector<Uint8> events;
        std::vector<Type> expected;
    };
    // In the fourth case the window is restored but focus is still lost, so no resume comes. In
    // the fifth the resume waits for the focus, the last reason to go. In the last the window was
    // never away, so the returning events give nothing.
    const Case cases[] = {
        {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED}, {Type::Pause, Type::Resume}},
        {{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}, {Type::Pause, Type::Resume}},
        {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}, {Type::Pause, Type::Resume}},
        {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
         {Type::Pause}},
        {{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_RESTORED,
          SDL_WINDOWEVENT_FOCUS_GAINED},
         {Type::Pause, Type::Resume}},
        {{SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_RESTORED}, {}},
    };
    for (const Case& c : cases) {
        // A new translator for each case, as the fourth one ends while still away. EndFrame is not
        // called: pauses and resumes come straight from Translate.
        InputTranslator input;
        std::vector<InputEvent> out;
        for (Uint8 event : c.events) input.Translate(Window(event), out);
        std::vector<Type> types;
        for (const InputEvent& e : out) types.push_back(e.type);
        // The distance from the start of the array is the case's index.
        EXPECT_EQ(types, c.expected) << "case " << (&c - cases);
    }
}

TEST_F(InputTest, KeysMapToEngineKeysWithoutRepeats) {
    struct Case {
        SDL_Scancode code;
        std::vector<Key> keys;
    };
    // S stands for two keys at once, so one press gives two events, in this order.
    const Case cases[] = {
        {SDL_SCANCODE_RIGHT, {Key::Right}},
        {SDL_SCANCODE_D, {Key::Right}},
        {SDL_SCANCODE_LEFT, {Key::Left}},
        {SDL_SCANCODE_A, {Key::Left}},
        {SDL_SCANCODE_UP, {Key::Up}},
        {SDL_SCANCODE_W, {Key::Up}},
        {SDL_SCANCODE_DOWN, {Key::Down}},
        {SDL_SCANCODE_S, {Key::Down, Key::Settings}},
        {SDL_SCANCODE_RETURN, {Key::Confirm}},
        {SDL_SCANCODE_SPACE, {Key::Confirm}},
        {SDL_SCANCODE_ESCAPE, {Key::Back}},
        {SDL_SCANCODE_TAB, {Key::NextFocus}},
        {SDL_SCANCODE_APPLICATION, {Key::Settings}},
        {SDL_SCANCODE_MENU, {Key::Settings}},
    };
    for (const Case& c : cases) {
        // The second event is the system's auto-repeat of a held key and must add nothing to the
        // list.
        auto out = Feed({KeyDown(c.code), KeyDown(c.code, true)});
        std::vector<Key> keys;
        for (const InputEvent& e : out) {
            EXPECT_EQ(e.type, Type::KeyDown);
            keys.push_back(e.key);
        }
        EXPECT_EQ(keys, c.keys) << SDL_GetScancodeName(c.code);
    }
    // Shift is read from the modifiers carried by the key event itself, so no separate press of
    // Shift is needed.
    SDL_Event backTab = KeyDown(SDL_SCANCODE_TAB);
    backTab.key.keysym.mod = KMOD_LSHIFT;
    auto shifted = Feed({backTab});
    ASSERT_EQ(shifted.size(), 1u);
    EXPECT_EQ(shifted[0].key, Key::PreviousFocus);
    EXPECT_TRUE(Feed({KeyDown(SDL_SCANCODE_Q)}).empty());

    std::vector<InputEvent> out;
    // Called directly because Feed discards the returned action. F11 both tells the caller to
    // switch and puts a key event in the list.
    EXPECT_EQ(input.Translate(KeyDown(SDL_SCANCODE_F11), out),
              InputTranslator::Action::ToggleFullscreen);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].key, Key::ToggleFullscreen);
}

TEST_F(InputTest, ControllerDpadStickAndQuit) {
    auto button = [](Uint8 b) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = b;
        return e;
    };
    auto axis = [](Uint8 a, Sint16 value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        // The same controller id in every event, so the pushes below belong to one stick.
        e.caxis.which = 3;
        e.caxis.axis = a;
        e.caxis.value = value;
        return e;
    };
    auto out = Feed({button(SDL_CONTROLLER_BUTTON_DPAD_LEFT), button(SDL_CONTROLLER_BUTTON_DPAD_UP),
                     button(SDL_CONTROLLER_BUTTON_A), button(SDL_CONTROLLER_BUTTON_B),
                     button(SDL_CONTROLLER_BUTTON_START)});
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].key, Key::Left);
    EXPECT_EQ(out[1].key, Key::Up);
    EXPECT_EQ(out[2].key, Key::Confirm);
    EXPECT_EQ(out[3].key, Key::Back);
    EXPECT_EQ(out[4].key, Key::Settings);
    // A stick push counts once until it comes back; its y axis grows downwards.
    out = Feed({axis(SDL_CONTROLLER_AXIS_LEFTX, 30000), axis(SDL_CONTROLLER_AXIS_LEFTX, 32000),
                axis(SDL_CONTROLLER_AXIS_LEFTX, 15000), axis(SDL_CONTROLLER_AXIS_LEFTX, 2000),
                axis(SDL_CONTROLLER_AXIS_LEFTX, 30000), axis(SDL_CONTROLLER_AXIS_LEFTY, -30000)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].key, Key::Right);
    EXPECT_EQ(out[1].key, Key::Right);
    EXPECT_EQ(out[2].key, Key::Up);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // Closing the window and quitting the program each ask the game to quit, and two requests in
    // one frame are not merged.
    out = Feed({quit, close});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].type, Type::Quit);
    EXPECT_EQ(out[1].type, Type::Quit);
}

}  // namespace
