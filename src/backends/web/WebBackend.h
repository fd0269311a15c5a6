#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/loop/Backend.h"

namespace backends {

// The browser page: a WebGL 2 canvas drawn through the GLES3 renderer once per animation frame,
// the browser's clock, touch, mouse and keys from the page (a frame's moves summed into one drag
// event, as on the desktop), text drawn by the browser, sound mixed into Web Audio, and the
// page's hiding as the pause hook. One per page; everything runs on the page's one thread.
class WebBackend final : public engine::Backend {
public:
    // nullptr and a message in *error when the canvas gives no WebGL 2 context.
    static std::unique_ptr<WebBackend> Create(const std::string& canvasSelector,
                                              std::string* error);
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // Holds the screen awake while on (and again whenever the page shows).
    void SetScreenAlwaysOn(bool on);

    std::int64_t NextFrame() override;
    void PollInput(std::vector<engine::InputEvent>& events) override;
    engine::Vector2 ScreenSize() const override;
    engine::TextMeasurer& Text() override;
    void Render(const engine::Frame& frame) override;
    void Present(const engine::Frame& frame) override;

    struct Impl;

private:
    explicit WebBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace backends
