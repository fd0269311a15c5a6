#pragma once

#include <optional>
#include <vector>

namespace backends {

// Packs rectangles into a rectangle on shelves: rows of one height, filled left to right, opened
// one above the other from a fixed floor up. A rectangle goes on the first shelf that is tall
// enough without wasting more than about a third of its height, and that still has room.
class ShelfPacker {
public:
    struct Spot {
        int x, y;
    };

    // Empties the width x height rectangle and puts the lowest shelf at floor.
    void Reset(int width, int height, int floor);
    // Where a w x h rectangle goes, or nullopt when it no longer fits.
    std::optional<Spot> Place(int w, int h);

private:
    struct Shelf {
        int y, height, x;
    };
    std::vector<Shelf> shelves_;
    int width_ = 0;
    int height_ = 0;
    int top_ = 0;
};

}  // namespace backends
