#pragma once

#include <string>

#include "backends/sdl/DesktopWindow.h"

// The window backend and the libraries it needs (SDL2, its audio and display stacks, GL, fonts)
// are built into a module the app loads only when it opens a window: a headless run never pays
// for loading them. The module resolves engine symbols from the executable that loads it.
#define ROLLPAINT_WINDOW_MODULE_ENTRY "RollpaintOpenWindow"

extern "C" {
// Opens the window; nullptr and a message in *error when there is no display or no GL ES 3.0
// context. The caller owns the result and deletes it before the process ends.
using RollpaintOpenWindowFn = backends::DesktopWindow* (*)(const backends::WindowOptions& options,
                                                           std::string* error);
backends::DesktopWindow* RollpaintOpenWindow(const backends::WindowOptions& options,
                                             std::string* error);
}
