/*
 * Turns a frame's UI items into a flat list of quads, in the items' order. Position, size and
 * colour are copied for each item, then its kind adds the rest. Text alone replaces its rectangle,
 * because its size is known only once TextImages has supplied the picture.
 */
#include "backends/gles/DrawList.h"

#include <cmath>

#include "backends/gles/Textures.h"

namespace backends {

void BuildUiQuads(const engine::Frame& frame, TextImages& text, std::vector<UiQuad>& out) {
    out.clear();
    for (std::size_t i = frame.coveringItem.value_or(0); i < frame.ui.size(); ++i) {
        const engine::UiItem& item = frame.ui[i];
        UiQuad q;
        q.x = item.rect.x;
        q.y = item.rect.y;
        q.width = item.rect.width;
        q.height = item.rect.height;
        q.color = item.color;
        switch (item.kind) {
        case engine::UiItemKind::Shape:
            q.radius = item.radius;
            q.softness = item.softness;
            q.outline = item.outline;
            break;
        case engine::UiItemKind::Icon:
            q.kind = UiQuadKind::Icon;
            q.iconSlot = IconSlot(item.icon.icon, item.icon.crossed);
            break;
        case engine::UiItemKind::Text: {
            const engine::TextRun& run = item.text;
            q.kind = UiQuadKind::Text;
            q.text = text.Get(run);
            // Skips the push below, so out can be shorter than frame.ui and their indices need not
            // match.
            if (!q.text) continue;
            q.width = static_cast<float>(q.text->width) * run.scale;
            q.height = static_cast<float>(q.text->height) * run.scale;
            const engine::Rect& r = item.rect;
            switch (run.align) {
            case engine::TextAlign::Left: q.x = r.x; break;
            // A 40 wide text in a 100 wide rectangle at x 10 starts at 40. Text wider than its
            // rectangle overhangs both sides equally.
            case engine::TextAlign::Center: q.x = r.x + (r.width - q.width) * 0.5f; break;
            case engine::TextAlign::Right: q.x = r.x + r.width - q.width; break;
            }
            q.y = r.y + (r.height - q.height) * 0.5f;
            if (std::fabs(run.scale - 1) < 1e-4f) {
                // Whole pixels keep unscaled text crisp.
                q.x = std::round(q.x);
                q.y = std::round(q.y);
            }
            break;
        }
        }
        out.push_back(q);
    }
}

}  // namespace backends
