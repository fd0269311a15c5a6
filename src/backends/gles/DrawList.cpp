#include "backends/gles/DrawList.h"

namespace backends {

std::optional<std::size_t> CoveringQuad(const std::vector<UiQuad>& quads, float width,
                                        float height) {
    for (std::size_t i = quads.size(); i-- > 0;) {
        const UiQuad& q = quads[i];
        bool covers = q.kind == UiQuadKind::Shape && q.color[3] >= 1.0f && q.softness <= 0 &&
                      q.radius < 0.5f && q.x <= 0 && q.y <= 0 && q.x + q.width >= width &&
                      q.y + q.height >= height;
        if (covers) return i;
    }
    return std::nullopt;
}

}  // namespace backends
