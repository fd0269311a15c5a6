#pragma once

#include <array>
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
    // x, y, width and height of the part drawn (see InkBox), found as it is placed.
    std::array<int, 4> ink{};
};

// The smallest box around every covered pixel, with a pixel of clear margin where the image has
// one (filtering of scaled or moved text reaches that far): x, y, width, height; empty (all
// zero) for an image with no coverage. Most of a line's box is clear: above the letters, below
// them and between lines, and drawing it is work for nothing.
std::array<int, 4> InkBox(const TextImage& text);

}  // namespace backends
