#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Icons.h"

namespace backends {

using engine::Icon;
using engine::IconSprite;
using engine::kIconCount;

// A CPU-side picture: rows bottom to top, tightly packed.
struct Pixels {
    int width = 0;
    int height = 0;
    int channels = 4;
    std::vector<std::uint8_t> data;
};

enum class SkinPattern { Plain, Stripes, Dots, Checker, Swirl, Star };

// "<pattern>:<#RRGGBB>:<#RRGGBB>", e.g. "stripes:#FF6B6B:#FFFFFF".
struct SkinRecipe {
    SkinPattern pattern = SkinPattern::Plain;
    engine::Color base = engine::Color::White();
    engine::Color accent = engine::Color::White();
};

// The recipe a texture name spells, or nullopt when it is unknown or malformed.
std::optional<SkinRecipe> ParseSkin(std::string_view name);

// An RGBA texture for a UV sphere (u = longitude, v = latitude from the south pole). The pattern
// is evaluated on the sphere itself, so dots stay round and nothing pinches at the poles. A
// name that is no recipe gives plain white.
Pixels MakeSkin(std::string_view name, int width, int height);
// The next mipmap level: half the size (at least 1), each texel the mean of four.
Pixels HalfSize(const Pixels& image);

// Signed distance from p (icon space: [-1, 1] square, y up) to the icon's outline; negative
// inside.
float IconDistance(IconSprite sprite, engine::Vector2 p);

// Writes the icon and its crossed-out version as one-channel distance fields into two size x size
// cells of an atlas (stride in bytes): 128 is the outline, larger inside; kIconFieldRange cell
// texels span from 0 to 255.
inline constexpr float kIconFieldRange = 16.0f;
void RasterIcon(Icon icon, int size, std::uint8_t* plain, std::uint8_t* crossed, int stride);
// Every icon slot (see IconSlot) rastered into its own size x size cell, one after another.
std::vector<std::uint8_t> DrawIconCells(int size);

// Atlas slot of an icon: plain and crossed-out versions side by side.
int IconSlot(Icon icon, bool crossed);
inline constexpr int kIconSlots = kIconCount * 2;

}  // namespace backends
