#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "backends/gles/DrawList.h"

namespace backends {

// x, y, width, height in drawable pixels.
using PixelRect = std::array<float, 4>;

// What a shape quad draws: its rectangle with room around it for antialiasing and blur.
PixelRect ShapeArea(const UiQuad& shape);

// The parts of quads[index]'s area (a shape's) that no later shape covers with full opacity,
// as rectangles that meet on whole pixels, appended to out: what is hidden is never shaded.
// A later filled shape of full alpha and no blur covers the pixels well inside its outline
// exactly, so leaving them out changes no pixel.
void VisibleParts(std::span<const UiQuad> quads, std::size_t index, std::vector<PixelRect>& out);

}  // namespace backends
