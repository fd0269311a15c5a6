/*
 * Counts every rendered frame; turning keeping off leaves the last copy intact.
 */
#include "backends/headless/HeadlessBackend.h"

namespace backends {

void HeadlessBackend::Render(const engine::Frame& frame) {
    ++renderedFrames_;
    if (keepFrames_) lastFrame_ = frame;
}

}  // namespace backends
