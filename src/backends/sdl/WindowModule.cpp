/*
 * Exports the SDL backend's Create under an unmangled name, releasing the window to the caller.
 */
#include "backends/sdl/WindowModule.h"

#include "backends/sdl/SdlBackend.h"

extern "C" backends::DesktopWindow* RollpaintOpenWindow(const backends::WindowOptions& options,
                                                        std::string* error) {
    return backends::SdlBackend::Create(options, error).release();
}
