#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/ui/TextMeasurer.h"

namespace engine {

// Text broken into lines at one pixel size.
struct TextBlock {
    std::string text;  // the lines, joined by '\n'
    int pixelSize = 0;
    float width = 0;    // of the widest line
    float height = 0;   // of all lines
    bool fits = false;  // inside the box it was laid out for
};

// The smallest size a label shrinks to, as a share of the size it asks for.
inline constexpr float kSmallestFontShare = 0.6f;

// Lays text out in a box of maxWidth x maxHeight pixels. Lines break only between words (at
// spaces; a '\n' always breaks), so a word is never cut, and wrapped lines are balanced: as
// many as the width needs, each about as long as the others. The text keeps its size when it fits;
// otherwise it takes the largest smaller size that fits, down to the smallest share; at that
// size it is wrapped even where it still overflows.
TextBlock LayOutText(TextMeasurer& measurer, std::string_view text, int pixelSize, bool bold,
                     float maxWidth, float maxHeight);

// Layouts kept from frame to frame, so a label measures its text only when it changes.
class TextLayouts {
public:
    const TextBlock& Get(TextMeasurer& measurer, const std::string& text, int pixelSize, bool bold,
                         int maxWidth, int maxHeight);
    // Forgets the layouts not asked for since the last sweep.
    void Sweep();

private:
    struct Entry {
        TextBlock block;
        bool used = true;
    };
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace engine
