#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "app/Options.h"
#include "engine/loop/Backend.h"

namespace backends {
class DesktopWindow;
}  // namespace backends

namespace app {

// The backend a run draws on: the window, unless the options ask for none or the build has
// none, else the headless one; and the few things only a window does, which do nothing headless.
class ChosenBackend {
public:
    // Null and a message in *error when a window was wanted and cannot be opened. A window a
    // person plays in comes back where the last one was (see RememberWindow), unless the
    // command line asks for a size or a fullscreen state; runs a program drives (a script, the
    // autoplayer, a number of frames) open as asked or fitted to the screen, and keep nothing.
    static std::unique_ptr<ChosenBackend> Open(const Options& options, std::string* error);
    // Starts loading the window's code on a worker when the options ask for a window, so Open
    // takes less time after other start-up work; the future is ready at once otherwise. Call it
    // before any other thread starts: it first sets the window system's environment (see
    // UseEmptyComposeTable).
    static std::future<void> StartLoading(const Options& options);
    ~ChosenBackend();
    ChosenBackend(const ChosenBackend&) = delete;
    ChosenBackend& operator=(const ChosenBackend&) = delete;

    engine::Backend& Get() { return *backend_; }
    // Headless: the clock is stepped, so runs replay alike.
    bool Stepped() const { return window_ == nullptr; }
    // The frame rate the game asks for and whether the screen stays on.
    void ApplyDeviceSettings(int targetFps, bool screenAlwaysOn);
    // Writes the last shown frame to a PNG file; a failure goes to the error log.
    void SaveScreenshot(const std::string& pngPath);
    // Presses a button of the window's virtual gamepad (see DesktopWindow); false headless.
    bool PressVirtualPadButton(const std::string& button);
    // Keeps where the window stands for the next run, in runs that remember it (see Open); a
    // failure goes to the error log.
    void RememberWindow();

private:
    ChosenBackend() = default;

    std::unique_ptr<engine::Backend> backend_;
    backends::DesktopWindow* window_ = nullptr;  // the same object as backend_, when a window
    std::filesystem::path placementFile_;        // empty: this run does not remember the window
};

}  // namespace app
