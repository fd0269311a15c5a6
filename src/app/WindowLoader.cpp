/*
 * Finds the window module near the executable, loads it with dlopen and opens the window through
 * the entry function it exports. Preloading and opening walk the same candidate list and take the
 * first regular file, so both settle on the same module.
 */
#include "app/WindowLoader.h"

#include <dlfcn.h>

#include <vector>

#include "backends/sdl/WindowModule.h"

namespace app {
namespace {

// Where the module may be, in the order looked.
std::vector<std::filesystem::path> ModuleCandidates(const std::filesystem::path& executable) {
    const std::filesystem::path folder = executable.parent_path();
    // A bare file name has no parent path, so there is nowhere to look and the list is empty.
    if (folder.empty()) return {};
    // lexically_normal folds ".." by text alone, so "a/bin/../lib" becomes "a/lib" in the path and
    // in messages.
    return {folder / ROLLPAINT_WINDOW_MODULE,
            (folder / ROLLPAINT_INSTALLED_MODULE_DIR / ROLLPAINT_WINDOW_MODULE).lexically_normal()};
}

}  // namespace

void PreloadWindowModule(const std::filesystem::path& executable) {
    for (const std::filesystem::path& file : ModuleCandidates(executable)) {
        std::error_code ec;
        // The error_code overload returns false on a failed check instead of throwing.
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        // Never closed, as OpenWindow's own handle to the same module is not.
        dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        // Stops at the first file found even if it did not load, as OpenWindow does.
        return;
    }
}

std::unique_ptr<backends::DesktopWindow> OpenWindow(const std::filesystem::path& executable,
                                                    const backends::WindowOptions& options,
                                                    std::string* error) {
    std::string looked;
    for (const std::filesystem::path& file : ModuleCandidates(executable)) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            looked += (looked.empty() ? "" : ", ") + file.string();
            continue;
        }
        // Never closed: the window's code runs until the process ends.
        void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto open = module ? reinterpret_cast<RollpaintOpenWindowFn>(
                                 dlsym(module, ROLLPAINT_WINDOW_MODULE_ENTRY))
                           : nullptr;
        // Covers both a failed dlopen and a missing entry symbol; dlerror describes whichever came
        // last, so no other dl call may come between.
        if (!open) {
            if (error) *error = "the window module cannot be loaded: " + std::string(dlerror());
            return nullptr;
        }
        // The unique_ptr takes ownership of what the entry function returns.
        return std::unique_ptr<backends::DesktopWindow>(open(options, error));
    }
    if (error) {
        *error = "the window module (" ROLLPAINT_WINDOW_MODULE ") is not where it should be";
        // looked is empty here only when there were no candidates at all.
        if (!looked.empty()) *error += " (looked in " + looked + ")";
        *error += "; reinstall the game, or run with --headless to play without a window";
    }
    return nullptr;
}

}  // namespace app
