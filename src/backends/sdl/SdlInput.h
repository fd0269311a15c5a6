#pragma once

#include <SDL.h>

#include <map>
#include <vector>

#include "engine/loop/Input.h"

namespace backends {

// Turns SDL events into engine input: pointer positions in drawable pixels with y up, one
// pointer at a time (mouse or first finger), keys and controller buttons as engine keys. A
// pointer's motion within one frame is handed over as one move with the summed delta, so a drag
// reads the same whether the device reports it in many small steps or a few large ones; so does
// a mouse's motion with no button held, as one hover at its latest position.
class InputTranslator {
public:
    enum class Action { None, ToggleFullscreen, OpenController, CloseController };

    // The window's size in SDL coordinates and its drawable size in pixels (they differ on
    // high-DPI screens).
    void SetSizes(engine::Vector2 window, engine::Vector2 drawable);

    // Appends what this SDL event means; returns what the backend itself has to do.
    Action Translate(const SDL_Event& event, std::vector<engine::InputEvent>& out);
    // Ends the frame's events: appends the pointer's motion summed since the last hand-over.
    void EndFrame(std::vector<engine::InputEvent>& out);

private:
    engine::Vector2 FromWindow(float x, float y) const;
    engine::Vector2 FromTouch(float x, float y) const;
    void Pointer(engine::InputEvent::Type type, engine::Vector2 position,
                 std::vector<engine::InputEvent>& out);
    // Pauses the game while the window is minimised or another window has the focus, and
    // resumes it once neither holds.
    void SetAway(bool& reason, bool away, std::vector<engine::InputEvent>& out);
    void StickKey(SDL_JoystickID id, int axis, int value, std::vector<engine::InputEvent>& out);

    engine::Vector2 window_{1, 1};
    engine::Vector2 drawable_{1, 1};
    bool mouseDown_ = false;
    bool fingerDown_ = false;
    bool minimised_ = false;
    bool unfocused_ = false;
    SDL_FingerID finger_ = 0;
    engine::Vector2 last_;
    // Motion not handed over yet: from where the last move (or press) left the pointer.
    bool moved_ = false;
    engine::Vector2 movedFrom_;
    // The mouse's latest position with no button held, not handed over yet.
    bool hoverMoved_ = false;
    engine::Vector2 hoverAt_;
    // Per controller and stick axis: the direction it is held in (-1, 0, 1).
    std::map<std::pair<SDL_JoystickID, int>, int> stick_;
};

}  // namespace backends
