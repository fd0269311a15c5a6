#pragma once

#include "engine/ui/TextMeasurer.h"

namespace engine {

// Text metrics without a font, for runs that draw nothing (tests, scripts): each character
// takes a fixed share of the pixel size by its class (narrow, wide, capital, other), chosen a
// little wider than the sans-serif faces a window draws with, so text that fits here fits there.
class StandInText final : public TextMeasurer {
public:
    float LineWidth(std::string_view line, int pixelSize, bool bold) override;
    float LineHeight(int pixelSize, bool bold) override;
};

}  // namespace engine
