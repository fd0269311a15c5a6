/*
 * Works out two kinds of shading for bevelled blocks: which of their sides are open, and how much
 * the floor around them darkens. UpdateFloorShade hashes the blocks' footprints and returns early
 * if nothing moved; otherwise it draws them into a grid of floats, blurs it, and turns it into
 * bytes of darkening. MarkOpenSides puts each block's grid cell into a hash table and then looks
 * up its eight neighbours at the same height. Both skip meshes without a bevel and depend only on
 * the mesh list passed in, so that list must be complete before they run.
 */
#include "engine/render/BlockShading.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

// Replaces each value with the mean of the 2 * radius + 1 values around it in its row. Past either
// end the end value is repeated, so the map does not fade at its borders. Results go to a scratch
// row first, because later sums still need the unblurred neighbours.
void BlurRows(std::vector<float>& values, int width, int height, int radius) {
    std::vector<float> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        float* line = &values[static_cast<std::size_t>(y) * width];
        for (int x = 0; x < width; ++x) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) sum += line[std::clamp(x + k, 0, width - 1)];
            row[static_cast<std::size_t>(x)] = sum / static_cast<float>(2 * radius + 1);
        }
        std::copy(row.begin(), row.end(), line);
    }
}

// Swaps rows and columns, so that BlurRows can also blur along z. The result has rows of length
// height, so the next call must pass the two sizes the other way round.
void Transpose(std::vector<float>& values, int width, int height) {
    std::vector<float> t(values.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            t[static_cast<std::size_t>(x) * height + y] =
                values[static_cast<std::size_t>(y) * width + x];
        }
    }
    values.swap(t);
}

struct Footprint {
    float minX, maxX, minZ, maxZ;
};

}  // namespace

void UpdateFloorShade(const std::vector<FrameMesh>& meshes, FloorShade& shade) {
    std::vector<Footprint> feet;
    std::uint64_t key = 1469598103934665603ull;
    auto mix = [&key](float v) {
        // Rounds to 1/256 of a unit, so tiny jitter seldom forces a rebuild: 0 and 0.001 both give
        // 0. The multiplication makes the key depend on the order of the values as well.
        key ^= static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(v * 256.0f)));
        key *= 1099511628211ull;
    };
    for (const FrameMesh& block : meshes) {
        if (!block.bevel) continue;
        const auto& r = block.world;
        // Half the width of a unit cube's bounding box after the matrix is applied: each local
        // axis adds the size of its x part. Unrotated at scale 1 this is 0.5; turned 45 degrees
        // about y it is 0.5 * (0.707 + 0.707) = 0.707.
        float halfX = 0.5f * (std::fabs(r[0]) + std::fabs(r[1]) + std::fabs(r[2]));
        float halfZ = 0.5f * (std::fabs(r[8]) + std::fabs(r[9]) + std::fabs(r[10]));
        Footprint f{r[3] - halfX, r[3] + halfX, r[11] - halfZ, r[11] + halfZ};
        mix(f.minX);
        mix(f.maxX);
        mix(f.minZ);
        mix(f.maxZ);
        feet.push_back(f);
    }
    // A shade with width 0 is new or empty, so its key alone does not count as up to date.
    if (key == shade.key && shade.width > 0) return;
    shade.key = key;
    if (feet.empty()) {
        shade.width = shade.height = 0;
        shade.texels.clear();
        return;
    }
    float minX = feet[0].minX, maxX = feet[0].maxX, minZ = feet[0].minZ, maxZ = feet[0].maxZ;
    for (const Footprint& f : feet) {
        minX = std::min(minX, f.minX);
        maxX = std::max(maxX, f.maxX);
        minZ = std::min(minZ, f.minZ);
        maxZ = std::max(maxZ, f.maxZ);
    }
    // Room around the blocks for the blurred edge and the cast shadow to fade out within the map.
    constexpr float kMargin = 1.0f;
    constexpr int kMaxSide = FloorShade::kMaxSide;
    minX -= kMargin;
    minZ -= kMargin;
    maxX += kMargin;
    maxZ += kMargin;
    // Halves the resolution until the longer side fits in kMaxSide: a span of 50 units needs 400
    // texels at 8 per unit, so it drops to 4 and takes 200. It stops at 1 per unit, and the clamps
    // below then bound the size.
    float tpu = 8;
    while (tpu > 1 && std::max(maxX - minX, maxZ - minZ) * tpu > kMaxSide) tpu /= 2;
    int width = std::clamp(static_cast<int>(std::ceil((maxX - minX) * tpu)), 1, kMaxSide);
    int height = std::clamp(static_cast<int>(std::ceil((maxZ - minZ) * tpu)), 1, kMaxSide);
    std::vector<float> values(static_cast<std::size_t>(width) * height, 0.0f);
    for (const Footprint& f : feet) {
        // Footprint edges are rounded to whole texels and kept inside the grid; the end index is
        // exclusive.
        int x0 = std::max(0, static_cast<int>(std::lround((f.minX - minX) * tpu)));
        int x1 = std::min(width, static_cast<int>(std::lround((f.maxX - minX) * tpu)));
        int z0 = std::max(0, static_cast<int>(std::lround((f.minZ - minZ) * tpu)));
        int z1 = std::min(height, static_cast<int>(std::lround((f.maxZ - minZ) * tpu)));
        for (int z = z0; z < z1; ++z) {
            for (int x = x0; x < x1; ++x) values[static_cast<std::size_t>(z) * width + x] = 1;
        }
    }
    // Two box passes each way make a soft, roughly Gaussian edge about a third of a cell wide.
    int radius = std::max(1, static_cast<int>(std::lround(tpu * 0.18f)));
    for (int pass = 0; pass < 2; ++pass) BlurRows(values, width, height, radius);
    Transpose(values, width, height);
    for (int pass = 0; pass < 2; ++pass) BlurRows(values, height, width, radius);
    // Back to rows along x, the layout that the sampling and the texels below rely on.
    Transpose(values, height, width);
    shade.originX = minX;
    shade.originZ = minZ;
    shade.texelsPerUnit = tpu;
    shade.width = width;
    shade.height = height;
    // Darkening of the floor: a little wherever a wall stands close, more where one stands
    // between the point and the light (the blurred map read towards the light by about the
    // walls' height above the floor).
    Vector3 light = kLightFrom * (1.0f / kLightFrom.Magnitude());
    constexpr float kCastLength = 0.38f;
    // Dividing by light.y gives the sideways shift per unit of height, scaled to texels. At 8 per
    // unit the map is read about 1.06 texels towards -x and 1.67 towards -z, so the shadow falls
    // on the side away from the light.
    float shiftX = light.x * kCastLength / light.y * tpu;
    float shiftZ = light.z * kCastLength / light.y * tpu;
    // Bilinear read at a fractional texel. The position is clamped to the grid, and the second
    // column and row are capped, so reads at the border stay inside values.
    auto sample = [&values, width, height](float x, float z) {
        x = std::clamp(x, 0.0f, static_cast<float>(width - 1));
        z = std::clamp(z, 0.0f, static_cast<float>(height - 1));
        int x0 = static_cast<int>(x), z0 = static_cast<int>(z);
        int x1 = std::min(x0 + 1, width - 1), z1 = std::min(z0 + 1, height - 1);
        float fx = x - static_cast<float>(x0), fz = z - static_cast<float>(z0);
        auto at = [&](int xi, int zi) { return values[static_cast<std::size_t>(zi) * width + xi]; };
        return (at(x0, z0) * (1 - fx) + at(x1, z0) * fx) * (1 - fz) +
               (at(x0, z1) * (1 - fx) + at(x1, z1) * fx) * fz;
    };
    shade.texels.resize(values.size());
    for (int z = 0; z < height; ++z) {
        for (int x = 0; x < width; ++x) {
            float near = values[static_cast<std::size_t>(z) * width + x];
            float cast = sample(static_cast<float>(x) + shiftX, static_cast<float>(z) + shiftZ);
            // With near and cast both 0.5 this is 0.07 + 0.08 = 0.15, stored as 38.
            float darken = std::clamp(kNearShade * near + kCastShade * cast, 0.0f, 1.0f);
            shade.texels[static_cast<std::size_t>(z) * width + x] =
                static_cast<std::uint8_t>(std::lround(darken * 255));
        }
    }
}

void MarkOpenSides(std::vector<FrameMesh>& meshes) {
    auto cell = [](float v) { return static_cast<std::int64_t>(std::lround(v)); };
    // Packs a grid cell into 60 bits, 20 for each axis, with height in quarter units so that
    // blocks on different levels stay apart. Position (2, 0.5, 3) gives the fields 2, 2 and 3. The
    // masks turn negative cells into positive fields, which keeps the key from ever being -1.
    auto key = [&cell](float x, float y, float z) {
        return (cell(x) & 0xFFFFF) << 40 | (cell(y * 4) & 0xFFFFF) << 20 | (cell(z) & 0xFFFFF);
    };
    // Made afresh every frame, so an open-addressed table in one block of memory rather than a
    // node per block: keys are never negative, so -1 marks a free slot.
    std::size_t blocks = 0;
    for (const FrameMesh& m : meshes) blocks += m.bevel ? 1 : 0;
    // A power of two lets the mask stand in for a modulo, and more than half the slots stay free,
    // so a probe always reaches a free one. Three blocks give bit_ceil(7) = 8 slots.
    std::vector<std::int64_t> slots(std::bit_ceil(2 * blocks + 1), -1);
    const std::size_t mask = slots.size() - 1;
    // Finds the key's slot, or the free one where it belongs.
    auto slotOf = [&slots, mask](std::int64_t k) -> std::int64_t& {
        // Takes the slot from the upper half of the product, where all three fields have been
        // mixed in, then steps on to the next slot on a collision.
        std::size_t i =
            static_cast<std::size_t>(static_cast<std::uint64_t>(k) * 0x9E3779B97F4A7C15ull >> 32) &
            mask;
        while (slots[i] != -1 && slots[i] != k) i = (i + 1) & mask;
        return slots[i];
    };
    for (const FrameMesh& m : meshes) {
        if (!m.bevel) continue;
        std::int64_t k = key(m.world[3], m.world[7], m.world[11]);
        // Blocks in the same cell share one slot, as writing the same key again changes nothing.
        // All blocks must be in the table before the first neighbour is looked up.
        slotOf(k) = k;
    }
    auto vacant = [&](float x, float y, float z) { return slotOf(key(x, y, z)) == -1; };
    for (FrameMesh& m : meshes) {
        if (!m.bevel) continue;
        float x = m.world[3], y = m.world[7], z = m.world[11];
        int open = 0;
        // Bits follow the order given at FrameMesh::openSides. A block whose only neighbour is at
        // +x ends up with 255 - 1 = 254.
        if (vacant(x + 1, y, z)) open |= 1;
        if (vacant(x - 1, y, z)) open |= 2;
        if (vacant(x, y, z + 1)) open |= 4;
        if (vacant(x, y, z - 1)) open |= 8;
        // Free diagonals: the inside corner of an L of walls gets its bit of edge too.
        if (vacant(x + 1, y, z + 1)) open |= 16;
        if (vacant(x - 1, y, z + 1)) open |= 32;
        if (vacant(x + 1, y, z - 1)) open |= 64;
        if (vacant(x - 1, y, z - 1)) open |= 128;
        m.openSides = static_cast<std::uint8_t>(open);
    }
}

}  // namespace engine
