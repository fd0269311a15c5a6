/*
 * Finds places for rectangles by first fit over the open shelves; Reset has to run first, as the
 * size starts at zero.
 */
#include "backends/gles/ShelfPacker.h"

namespace backends {

void ShelfPacker::Reset(int width, int height, int floor) {
    shelves_.clear();
    width_ = width;
    height_ = height;
    top_ = floor;
}

std::optional<ShelfPacker::Spot> ShelfPacker::Place(int w, int h) {
    if (w > width_) return std::nullopt;
    Shelf* shelf = nullptr;
    for (Shelf& s : shelves_) {
        // For h = 30 this takes shelves from 30 to 42 high (30 + 10 + 2).
        if (s.height >= h && s.height <= h + h / 3 + 2 && s.x + w <= width_) {
            shelf = &s;
            break;
        }
    }
    if (!shelf) {
        if (top_ + h > height_) return std::nullopt;
        shelves_.push_back({top_, h, 0});
        top_ += h;
        // Taken after the push_back, which may move the shelves in memory.
        shelf = &shelves_.back();
    }
    Spot spot{shelf->x, shelf->y};
    shelf->x += w;
    return spot;
}

}  // namespace backends
