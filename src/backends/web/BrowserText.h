#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backends/gles/DrawList.h"
#include "backends/gles/TextImage.h"
#include "engine/ui/TextMeasurer.h"

namespace backends {

// Text for the page: the browser measures and rasterises it (Canvas 2D measureText and fillText),
// so every script its fonts cover draws, Cyrillic included, with no font files shipped. Each
// (text, size, bold, alignment) is kept until it goes unused for kKeepFrames frames.
class BrowserText final : public TextImages, public engine::TextMeasurer {
public:
    // The run's lines, each aligned as it asks, or nullptr when there is nothing to draw.
    TextImage* Get(const engine::TextRun& run) override;
    float LineWidth(std::string_view line, int pixelSize, bool bold) override;
    float LineHeight(int pixelSize, bool bold) override;
    // Ends a frame: entries not used in the last kKeepFrames frames are dropped.
    void EndFrame();

    static constexpr std::uint64_t kKeepFrames = 120;

private:
    static constexpr std::size_t kMaxWidths = 4096;

    std::unordered_map<std::string, std::unique_ptr<TextImage>> entries_;
    std::unordered_map<std::string, float> widths_;  // measured lines, forgotten all at once
    std::unordered_map<int, float> heights_;         // by pixel size * 2 + bold
    std::uint64_t frame_ = 0;
};

}  // namespace backends
