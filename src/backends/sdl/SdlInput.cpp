/*
 * Translates SDL events one at a time into engine events appended to the caller's vector. Presses,
 * releases and keys are appended at once, while motion only updates pending state that is flushed
 * by EndFrame or by the next press or release. EndFrame therefore has to follow a frame's last
 * event, or its motion waits for a later flush. Positions are scaled as events arrive, so SetSizes
 * has to be current before pointer events come in. Work that needs the window or a controller
 * handle is returned as an Action.
 */
#include "backends/sdl/SdlInput.h"

namespace backends {
namespace {

using engine::InputEvent;
using engine::Key;
using engine::Vector2;

// A stick counts as pushed past this and as released below the second, so it does not chatter.
constexpr int kStickPress = 20000;
// The gap between the two limits is what stops repeats: a stick pushed to 21000 that sags to 15000
// is still held, and it has to drop below 9000 before the same direction sends another key.
constexpr int kStickRelease = 9000;

InputEvent KeyEvent(Key key) {
    InputEvent e;
    e.type = InputEvent::Type::KeyDown;
    e.key = key;
    return e;
}

// The whole keyboard and controller map. S both rolls down and opens settings: the game takes it
// as a direction while the board is in play and as the settings key elsewhere.
struct KeyBinding {
    // A scancode names a key's place on the keyboard, not its letter, so the W, A, S, D cluster
    // stays together on other layouts.
    SDL_Scancode code;
    Key key;
};
// Translate walks the whole table without stopping at a match, so a scancode listed twice sends
// both keys in table order: S gives Down, then Settings.
constexpr KeyBinding kKeys[] = {
    {SDL_SCANCODE_RIGHT, Key::Right},
    {SDL_SCANCODE_D, Key::Right},
    {SDL_SCANCODE_LEFT, Key::Left},
    {SDL_SCANCODE_A, Key::Left},
    {SDL_SCANCODE_UP, Key::Up},
    {SDL_SCANCODE_W, Key::Up},
    {SDL_SCANCODE_DOWN, Key::Down},
    {SDL_SCANCODE_S, Key::Down},
    {SDL_SCANCODE_S, Key::Settings},
    // A PC keyboard's menu key arrives as "Application"; the rarer dedicated Menu key as itself.
    {SDL_SCANCODE_APPLICATION, Key::Settings},
    {SDL_SCANCODE_MENU, Key::Settings},
    {SDL_SCANCODE_RETURN, Key::Confirm},
    {SDL_SCANCODE_RETURN2, Key::Confirm},
    {SDL_SCANCODE_KP_ENTER, Key::Confirm},
    {SDL_SCANCODE_SPACE, Key::Confirm},
    {SDL_SCANCODE_ESCAPE, Key::Back},
    {SDL_SCANCODE_AC_BACK, Key::Back},
    {SDL_SCANCODE_TAB, Key::NextFocus},
    {SDL_SCANCODE_F11, Key::ToggleFullscreen},
};

struct ButtonBinding {
    Uint8 button;
    Key key;
};
// Looked up for presses only; a button's release sends nothing.
constexpr ButtonBinding kButtons[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right}, {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
    {SDL_CONTROLLER_BUTTON_A, Key::Confirm},        {SDL_CONTROLLER_BUTTON_START, Key::Settings},
    {SDL_CONTROLLER_BUTTON_B, Key::Back},           {SDL_CONTROLLER_BUTTON_BACK, Key::Back},
};

}  // namespace

void InputTranslator::SetSizes(Vector2 window, Vector2 drawable) {
    // FromWindow divides by the window's sides, so a side that is zero or negative is replaced by
    // 1.
    window_ = {window.x > 0 ? window.x : 1, window.y > 0 ? window.y : 1};
    drawable_ = {drawable.x > 0 ? drawable.x : 1, drawable.y > 0 ? drawable.y : 1};
}

// With an 800x600 window and a 1600x1200 drawable, the point (100, 50) becomes (200, 1200 - 100) =
// (200, 1100).
Vector2 InputTranslator::FromWindow(float x, float y) const {
    float sx = drawable_.x / window_.x, sy = drawable_.y / window_.y;
    return {x * sx, drawable_.y - y * sy};
}

// SDL reports fingers as fractions of the window, so its size plays no part: (0.25, 0.25) on a
// 1600x1200 drawable becomes (400, 900).
Vector2 InputTranslator::FromTouch(float x, float y) const {
    return {x * drawable_.x, (1 - y) * drawable_.y};
}

void InputTranslator::Pointer(InputEvent::Type type, Vector2 position,
                              std::vector<InputEvent>& out) {
    if (type == InputEvent::Type::PointerMove) {
        // Only the first move since the last flush records the start. After a press at x = 10,
        // moves to 12, 15 and 19 give one delta of 9, not 4.
        if (!moved_) movedFrom_ = last_;
        moved_ = true;
        last_ = position;
        return;
    }
    // A press or release keeps its place after the motion that led to it.
    EndFrame(out);
    InputEvent e;
    e.type = type;
    e.position = position;
    // Makes this the start for the next move, so a new drag's delta does not include the distance
    // from where the previous one ended.
    last_ = position;
    out.push_back(e);
}

// Pointer also calls this in mid-frame. Each flag is cleared as its motion is handed over, so a
// second call with no motion in between appends nothing.
void InputTranslator::EndFrame(std::vector<InputEvent>& out) {
    if (hoverMoved_) {
        hoverMoved_ = false;
        InputEvent e;
        e.type = InputEvent::Type::PointerHover;
        e.position = hoverAt_;
        out.push_back(e);
    }
    if (!moved_) return;
    moved_ = false;
    InputEvent e;
    e.type = InputEvent::Type::PointerMove;
    e.position = last_;
    e.delta = last_ - movedFrom_;
    out.push_back(e);
}

void InputTranslator::SetAway(bool& reason, bool away, std::vector<InputEvent>& out) {
    bool before = minimised_ || unfocused_;
    // reason refers to minimised_ or unfocused_ itself, so before has to be worked out ahead of
    // this write. Minimising and then losing focus sends one Pause; restoring alone sends nothing,
    // and regaining focus then sends Resume.
    reason = away;
    bool after = minimised_ || unfocused_;
    if (before == after) return;
    InputEvent e;
    e.type = after ? InputEvent::Type::Pause : InputEvent::Type::Resume;
    out.push_back(e);
}

void InputTranslator::StickKey(SDL_JoystickID id, int axis, int value,
                               std::vector<InputEvent>& out) {
    // An axis seen for the first time starts at 0, not held.
    int& held = stick_[{id, axis}];
    int direction = value > 0 ? 1 : -1;
    // value is an int by now, so negating the axis minimum of -32768 does not overflow.
    int magnitude = value < 0 ? -value : value;
    if (held != 0 && magnitude < kStickRelease) {
        held = 0;
        return;
    }
    // A stick thrown from one side to the other need not be seen near its centre: held at 1, a
    // value of -25000 differs in direction and sends the opposite key.
    if (magnitude < kStickPress || direction == held) return;
    held = direction;
    bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
    // Stick y grows downwards.
    out.push_back(KeyEvent(horizontal ? (direction > 0 ? Key::Right : Key::Left)
                                      : (direction > 0 ? Key::Down : Key::Up)));
}

InputTranslator::Action InputTranslator::Translate(const SDL_Event& event,
                                                   std::vector<InputEvent>& out) {
    switch (event.type) {
    case SDL_QUIT: {
        InputEvent e;
        e.type = InputEvent::Type::Quit;
        out.push_back(e);
        return Action::None;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            InputEvent e;
            e.type = InputEvent::Type::Quit;
            out.push_back(e);
        } else if (event.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                   event.window.event == SDL_WINDOWEVENT_HIDDEN) {
            SetAway(minimised_, true, out);
        } else if (event.window.event == SDL_WINDOWEVENT_RESTORED ||
                   event.window.event == SDL_WINDOWEVENT_SHOWN) {
            SetAway(minimised_, false, out);
        } else if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
            // Off the screen: over no button.
            hoverMoved_ = true;
            hoverAt_ = {-1, -1};
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            SetAway(unfocused_, false, out);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            if (mouseDown_ || fingerDown_) {
                // A drag cut short by another window ends where it was.
                mouseDown_ = fingerDown_ = false;
                // The release goes out before the Pause below, so the drag ends while the game is
                // still running. With both flags cleared, a button or finger release that arrives
                // later is ignored.
                Pointer(InputEvent::Type::PointerUp, last_, out);
            }
            SetAway(unfocused_, true, out);
        }
        return Action::None;
    case SDL_MOUSEBUTTONDOWN:
        // Touches also arrive as synthetic mouse events; the finger events already count them.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            return Action::None;
        // mouseDown_ stays false here, so this press's own release is dropped as well.
        if (fingerDown_) return Action::None;
        mouseDown_ = true;
        Pointer(InputEvent::Type::PointerDown,
                FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)),
                out);
        return Action::None;
    case SDL_MOUSEMOTION: {
        if (event.motion.which == SDL_TOUCH_MOUSEID) return Action::None;
        Vector2 at =
            FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
        if (mouseDown_) {
            Pointer(InputEvent::Type::PointerMove, at, out);
        } else {
            hoverMoved_ = true;
            hoverAt_ = at;
        }
        return Action::None;
    }
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
            !mouseDown_) {
            return Action::None;
        }
        mouseDown_ = false;
        Pointer(InputEvent::Type::PointerUp,
                FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y)),
                out);
        return Action::None;
    case SDL_FINGERDOWN:
        // The first pointer down wins. Another finger's motion and release do not match finger_
        // and are ignored until this one lifts.
        if (fingerDown_ || mouseDown_) return Action::None;
        fingerDown_ = true;
        finger_ = event.tfinger.fingerId;
        Pointer(InputEvent::Type::PointerDown, FromTouch(event.tfinger.x, event.tfinger.y), out);
        return Action::None;
    case SDL_FINGERMOTION:
        if (!fingerDown_ || event.tfinger.fingerId != finger_) return Action::None;
        Pointer(InputEvent::Type::PointerMove, FromTouch(event.tfinger.x, event.tfinger.y), out);
        return Action::None;
    case SDL_FINGERUP:
        if (!fingerDown_ || event.tfinger.fingerId != finger_) return Action::None;
        fingerDown_ = false;
        Pointer(InputEvent::Type::PointerUp, FromTouch(event.tfinger.x, event.tfinger.y), out);
        return Action::None;
    case SDL_KEYDOWN: {
        // A held key acts once, however long the system repeats it.
        if (event.key.repeat) return Action::None;
        Action action = Action::None;
        for (const KeyBinding& b : kKeys) {
            if (b.code != event.key.keysym.scancode) continue;
            Key key = b.key;
            if (key == Key::NextFocus && (event.key.keysym.mod & KMOD_SHIFT)) {
                key = Key::PreviousFocus;
            }
            // Fullscreen is reported twice over: as the returned action and, like other keys, as
            // an engine event.
            if (key == Key::ToggleFullscreen) action = Action::ToggleFullscreen;
            out.push_back(KeyEvent(key));
        }
        return action;
    }
    case SDL_CONTROLLERBUTTONDOWN:
        for (const ButtonBinding& b : kButtons) {
            if (b.button == event.cbutton.button) out.push_back(KeyEvent(b.key));
        }
        return Action::None;
    case SDL_CONTROLLERAXISMOTION:
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ||
            event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            StickKey(event.caxis.which, event.caxis.axis, event.caxis.value, out);
        }
        return Action::None;
    case SDL_CONTROLLERDEVICEADDED: return Action::OpenController;
    case SDL_CONTROLLERDEVICEREMOVED: {
        // The removal event carries the same instance id as the axis events, so this forgets that
        // controller's held directions and leaves the others' alone.
        for (auto it = stick_.begin(); it != stick_.end();) {
            it = it->first.first == event.cdevice.which ? stick_.erase(it) : std::next(it);
        }
        return Action::CloseController;
    }
    default: return Action::None;
    }
}

}  // namespace backends
