#include "backends/gles/ShelfPacker.h"

namespace backends {

void ShelfPacker::Reset(int size, int floor) {
    shelves_.clear();
    size_ = size;
    top_ = floor;
}

std::optional<ShelfPacker::Spot> ShelfPacker::Place(int w, int h) {
    if (w > size_) return std::nullopt;
    Shelf* shelf = nullptr;
    for (Shelf& s : shelves_) {
        if (s.height >= h && s.height <= h + h / 3 + 2 && s.x + w <= size_) {
            shelf = &s;
            break;
        }
    }
    if (!shelf) {
        if (top_ + h > size_) return std::nullopt;
        shelves_.push_back({top_, h, 0});
        top_ += h;
        shelf = &shelves_.back();
    }
    Spot spot{shelf->x, shelf->y};
    shelf->x += w;
    return spot;
}

}  // namespace backends
