#pragma once

#include <string_view>

namespace engine {

// How wide and tall text comes out in the font a backend draws it with, so the engine can lay
// labels out before the backend renders them.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // The width in pixels of one line of UTF-8 text at this pixel size.
    virtual float LineWidth(std::string_view line, int pixelSize, bool bold) = 0;
    // The distance in pixels from one line to the next at this pixel size.
    virtual float LineHeight(int pixelSize, bool bold) = 0;
};

}  // namespace engine
