#pragma once

#include <filesystem>
#include <future>
#include <memory>

#include "engine/services/Analytics.h"
#include "engine/services/Prefs.h"

namespace app {

// The save store and the analytics file of the desktop's data directory.
struct DesktopStores {
    std::unique_ptr<engine::Prefs> prefs;
    std::unique_ptr<engine::Analytics> analytics;
};

// Opens both on a worker, so that the window comes up meanwhile. A save store that cannot be had
// is logged and replaced by one in memory whose writes stay pending: the game plays on without
// saving, and says so.
std::future<DesktopStores> OpenDesktopStores(std::filesystem::path dataDir);

}  // namespace app
