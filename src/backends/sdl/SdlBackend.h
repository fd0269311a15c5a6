#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/DesktopWindow.h"

namespace backends {

// A desktop window through SDL2 with OpenGL ES 3.0: real-time clock, mouse/touch/keyboard/
// controller input, the 3D view, particles and UI drawn every frame, and sound mixed from the
// frame's voices. Everything here runs on the main thread except the audio callback.
class SdlBackend final : public DesktopWindow {
public:
    // nullptr and a message in *error when there is no display or no GL ES 3.0 context.
    static std::unique_ptr<SdlBackend> Create(const WindowOptions& options, std::string* error);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    void SetTargetFrameRate(int fps) override;
    void SetScreenAlwaysOn(bool on) override;
    bool SaveScreenshot(const std::string& pngPath, std::string* error) override;
    bool PressVirtualPadButton(const std::string& button) override;
    engine::WindowPlacement Placement() const override;
    void ToggleFullscreen();
    bool Fullscreen() const;
    // GL renderer, version and multisampling in use, for the log.
    std::string Description() const;
    // The renderer has left its start-up program for one program per draw kind.
    bool RendererSettled() const;

    std::int64_t NextFrame() override;
    void PollInput(std::vector<engine::InputEvent>& events) override;
    engine::Vector2 ScreenSize() const override;
    engine::TextMeasurer& Text() override;
    void Render(const engine::Frame& frame) override;
    void Present(const engine::Frame& frame) override;

private:
    struct Impl;
    explicit SdlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace backends
