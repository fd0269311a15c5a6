// scene.json: any text either loads or throws a content error naming the file; nothing else may
// leave the loader. Sounds are read from a folder of tiny sound files, so a scene that gets that
// far costs little.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/ContentLoader.h"

namespace {

std::filesystem::path assets;

void WriteTinyWav(const std::filesystem::path& file) {
    // 16-bit mono at 8 kHz, four samples.
    const unsigned char wav[] = {'R', 'I', 'F',  'F',  44, 0, 0, 0,    'W', 'A', 'V', 'E',  'f',
                                 'm', 't', ' ',  16,   0,  0, 0, 1,    0,   1,   0,   0x40, 0x1f,
                                 0,   0,   0x80, 0x3e, 0,  0, 2, 0,    16,  0,   'd', 'a',  't',
                                 'a', 8,   0,    0,    0,  0, 0, 0x10, 0,   0,   0,   0xf0, 0xff};
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(wav), sizeof wav);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    assets = std::filesystem::temp_directory_path() /
             ("rollpaint-fuzz-content-" + std::to_string(getpid()));
    std::filesystem::create_directories(assets / "sounds");
    for (const char* name : {"button", "glide", "crashed", "confetti", "background"})
        WriteTinyWav(assets / "sounds" / (std::string(name) + ".wav"));
    std::atexit([] { std::filesystem::remove_all(assets); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        app::LoadContentText(std::string(reinterpret_cast<const char*>(data), size), "scene.json",
                             assets);
    } catch (const app::ContentError& e) {
        if (std::string(e.what()).rfind("scene.json: ", 0) != 0) __builtin_trap();
    }
    return 0;
}
