/*
 * Finds the part of a text image worth drawing by scanning its pixels for nonzero coverage.
 */
#include "backends/gles/TextImage.h"

#include <algorithm>

namespace backends {

std::array<int, 4> InkBox(const TextImage& text) {
    // The bounds start inside out, so right is still -1 after the scan if no pixel was covered.
    int left = text.width, right = -1, bottom = text.height, top = -1;
    for (int y = 0; y < text.height; ++y) {
        const std::uint8_t* row = &text.coverage[static_cast<std::size_t>(y) * text.width];
        for (int x = 0; x < text.width; ++x) {
            if (!row[x]) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::min(bottom, y);
            top = std::max(top, y);
        }
    }
    if (right < 0) return {0, 0, 0, 0};
    // Ink in columns 3 to 7 of an image 20 wide grows to 2 to 8, a width of 7; at the image's edge
    // the margin is left off.
    left = std::max(left - 1, 0);
    bottom = std::max(bottom - 1, 0);
    right = std::min(right + 1, text.width - 1);
    top = std::min(top + 1, text.height - 1);
    return {left, bottom, right - left + 1, top - bottom + 1};
}

}  // namespace backends
