#include "backends/gles/DepthSlices.h"

namespace backends {

DepthSlices::Range DepthSlices::Next(unsigned target, int width, int height) {
    if (!reuse_) return {true, 0, 1};
    if (used_ == kSlices || target != target_ || width != width_ || height != height_) {
        used_ = 0;
        target_ = target;
        width_ = width;
        height_ = height;
    }
    // From the far end of the range towards the near one.
    float farthest = 1.0f - static_cast<float>(used_) / kSlices;
    float nearest = 1.0f - static_cast<float>(used_ + 1) / kSlices;
    return {used_++ == 0, nearest, farthest};
}

}  // namespace backends
