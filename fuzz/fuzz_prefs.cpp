// The save store: any bytes as save.db either open (damaged files set aside) or fail with a
// reason, and what an opened store writes is there, untroubled, at the next start.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/services/Log.h"
#include "platform/desktop/SqlitePrefs.h"

namespace {

std::filesystem::path dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dir = std::filesystem::temp_directory_path() /
          ("rollpaint-fuzz-prefs-" + std::to_string(getpid()));
    std::atexit([] { std::filesystem::remove_all(dir); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Log::Clear();  // lines are kept until cleared
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "save.db", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::string error;
    auto prefs = engine::SqlitePrefs::Open(dir, &error);
    if (!prefs) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const std::int32_t level = prefs->GetInt("Level").value_or(0);
    prefs->GetText("Level");
    prefs->GetFloat("Volume");
    const std::int32_t next = level == INT32_MAX ? 1 : level + 1;
    prefs->SetInt("Level", next);
    prefs->SetText("Name", "fuzz");
    prefs.reset();

    // Whatever the file held, the next start finds what was written, and says nothing.
    engine::Log::Clear();
    prefs = engine::SqlitePrefs::Open(dir, &error);
    if (!prefs || !engine::Log::Errors().empty() || prefs->GetInt("Level") != next ||
        prefs->GetText("Name") != "fuzz")
        __builtin_trap();
    return 0;
}
