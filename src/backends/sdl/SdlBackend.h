#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/loop/Backend.h"

namespace backends {

struct SdlOptions {
    int width = 540, height = 960;  // portrait 9:16, in screen coordinates
    bool fullscreen = false;        // desktop fullscreen, never a mode switch
    std::string title = "Rollpaint";
    bool audio = true;
    int samples = -1;  // MSAA of the 3D view: -1 lets the renderer choose, 0 turns it off
    // Where built shader programs are kept for the next start; empty keeps none.
    std::filesystem::path shaderCacheDir;
};

// A desktop window through SDL2 with OpenGL ES 3.0: real-time clock, mouse/touch/keyboard/
// controller input, the 3D view, particles and UI drawn every frame, and sound mixed from the
// scene's audio sources. Everything here runs on the main thread except the audio callback.
class SdlBackend final : public engine::Backend {
public:
    // nullptr and a message in *error when there is no display or no GL ES 3.0 context.
    static std::unique_ptr<SdlBackend> Create(const SdlOptions& options, std::string* error);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Frames per second the game asks for: fps <= 0 runs uncapped; otherwise vsync where it
    // works plus a sleeping cap where it does not (or where the display is faster than fps).
    void SetTargetFrameRate(int fps);
    // Keeps the screen saver and display sleep away while on.
    void SetScreenAlwaysOn(bool on);
    // Saves the last presented frame.
    bool SaveScreenshot(const std::string& pngPath, std::string* error);
    void ToggleFullscreen();
    bool Fullscreen() const;
    // GL renderer, version and multisampling in use, for the log.
    std::string Description() const;
    // The renderer has left its start-up program for one program per draw kind.
    bool RendererSettled() const;

    std::int64_t NextFrame() override;
    void PollInput(std::vector<engine::InputEvent>& events) override;
    engine::Vector2 ScreenSize() const override;
    void Render(engine::Scene& scene) override;
    void Present(engine::Scene& scene) override;

private:
    struct Impl;
    explicit SdlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace backends
