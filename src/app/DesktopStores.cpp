/*
 * Opens the save store and the analytics on a worker thread and hands both over together through a
 * future.
 */
#include "app/DesktopStores.h"

#include <string>

#include "engine/services/Log.h"
#include "platform/desktop/FileAnalytics.h"
#include "platform/desktop/SqlitePrefs.h"

namespace app {

std::future<DesktopStores> OpenDesktopStores(std::filesystem::path dataDir) {
    // The lambda owns its path, so the caller's may go away. Destroying the future unread still
    // waits for the worker.
    return std::async(std::launch::async, [dataDir = std::move(dataDir)] {
        DesktopStores stores;
        std::string error;
        stores.prefs = engine::SqlitePrefs::Open(dataDir, &error);
        if (!stores.prefs) {
            engine::Log::Error("progress cannot be saved: " + error + "; playing without saving");
            stores.prefs =
                std::make_unique<engine::MemoryPrefs>(engine::MemoryPrefs::InPlaceOfDisk{});
        }
        stores.analytics = engine::FileAnalytics::Open(dataDir);
        return stores;
    });
}

}  // namespace app
