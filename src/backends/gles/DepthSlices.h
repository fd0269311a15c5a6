#pragma once

namespace backends {

// Lets a software rasteriser skip most depth clears, which cost it as much as clearing the
// colour: each frame draws into its own slice of the depth range, nearer than every slice drawn
// since the last clear, so whatever depth the earlier frames left behind lies behind anything
// this frame draws, as a cleared buffer would. The buffer is cleared once all slices are used,
// and whenever the frames go to another target or size (a new depth buffer holds anything).
// A GPU clears depth for nothing and slows down reading a depth buffer it did not clear: it
// clears every frame.
class DepthSlices {
public:
    // Slices a cycle has: each costs depth precision, as a slice is that share of the range.
    static constexpr int kSlices = 8;

    struct Range {
        bool clear;     // clear the depth buffer (to 1) before drawing
        float nearest;  // glDepthRangef's arguments for this frame
        float farthest;
    };

    explicit DepthSlices(bool reuse) : reuse_(reuse) {}

    // The frame about to be drawn into target (a framebuffer name) of this size.
    Range Next(unsigned target, int width, int height);
    // The next frame clears: the target drawn last is gone, and its name may come back.
    void Forget() { used_ = kSlices; }

private:
    bool reuse_;
    int used_ = kSlices;  // slices drawn since the last clear
    unsigned target_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace backends
