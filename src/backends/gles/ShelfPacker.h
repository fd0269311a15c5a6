#pragma once

#include <optional>
#include <vector>

namespace backends {

// Packs rectangles into a square on shelves: rows of one height, filled left to right, opened
// one above the other from a fixed floor up. A rectangle goes on the first shelf that is tall
// enough without wasting more than about a third of its height, and that still has room.
class ShelfPacker {
public:
    struct Spot {
        int x, y;
    };

    // Empties the square (side size) and puts the lowest shelf at floor.
    void Reset(int size, int floor);
    // Where a w x h rectangle goes, or nullopt when it no longer fits.
    std::optional<Spot> Place(int w, int h);

private:
    struct Shelf {
        int y, height, x;
    };
    std::vector<Shelf> shelves_;
    int size_ = 0;
    int top_ = 0;
};

}  // namespace backends
