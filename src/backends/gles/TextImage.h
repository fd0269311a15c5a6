#pragma once

#include <cstdint>
#include <vector>

namespace backends {

// Rendered text as coverage (one byte a pixel, rows bottom to top). The renderer places it in
// its atlas and notes where here; the pixels stay for when the atlas is repacked.
struct TextImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
    int atlasX = 0;
    int atlasY = 0;
    std::uint64_t atlasGeneration = 0;  // the atlas packing it was placed in; 0 for none
    std::uint64_t lastUsed = 0;
};

}  // namespace backends
