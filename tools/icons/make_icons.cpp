// Draws the application icon and writes it as RGBA PNG files, one per size, and as one SVG.
//
//   cmake --build build --target icon_draw
//   ./build/icon_draw assets/icons
//
// Nothing here is random, so rerunning rewrites the same files.

#include <cstdio>
#include <filesystem>
#include <string>

#include "raster.h"
#include "vector.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "make_icons: %s: %s\n", outDir.c_str(), ec.message().c_str());
        return 1;
    }
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const auto path = outDir / ("rollpaint-" + std::to_string(size) + ".png");
        if (!icons::WritePng(size, path)) return 1;
        std::printf("%s\n", path.c_str());
    }
    const auto svg = outDir / "rollpaint.svg";
    if (!icons::WriteSvg(svg)) return 1;
    std::printf("%s\n", svg.c_str());
    return 0;
}
