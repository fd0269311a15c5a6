#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/loop/Backend.h"
#include "engine/loop/WindowPlacement.h"

namespace backends {

struct WindowOptions {
    // In screen coordinates; 0 x 0 takes the remembered size, or fits one to the display (see
    // PlaceWindow).
    int width = 540, height = 960;
    bool fullscreen = false;  // desktop fullscreen, never a mode switch
    // Where the last run's window was, if that is known.
    std::optional<engine::WindowPlacement> remembered;
    std::string title = "Rollpaint";
    bool audio = true;
    int samples = -1;  // MSAA of the 3D view: -1 lets the renderer choose, 0 turns it off
    // Where built shader programs, the icons and the font choice are kept for the next start;
    // empty keeps none.
    std::filesystem::path shaderCacheDir;
};

// What the app asks of a desktop window beyond the frame loop. The window lives in a module of
// its own (see WindowModule.h), so the app reaches it only through these virtual calls.
class DesktopWindow : public engine::Backend {
public:
    // Frames per second the game asks for: fps <= 0 runs uncapped; otherwise vsync where it
    // works plus a sleeping cap where it does not (or where the display is faster than fps).
    virtual void SetTargetFrameRate(int fps) = 0;
    // Keeps the screen saver and display sleep away while on.
    virtual void SetScreenAlwaysOn(bool on) = 0;
    // Saves the last presented frame, drawn again from the frame description Render was given,
    // which must still be alive and unchanged (the engine keeps it until its next frame).
    virtual bool SaveScreenshot(const std::string& pngPath, std::string* error) = 0;
    // Presses a button (named as SDL's controller mappings name it: "a", "start", "dpup"...) of
    // a virtual gamepad the window attaches on first use, and releases it a frame later: the
    // press reaches the game through the same controller events a real pad's would. Scripts
    // use it to play with a gamepad only. False when the name is unknown or no virtual pad can
    // be attached (why goes to the error log).
    virtual bool PressVirtualPadButton(const std::string& button) = 0;
    // Where the window is now; while it fills the screen, the place it had before (and goes
    // back to).
    virtual engine::WindowPlacement Placement() const = 0;
};

}  // namespace backends
