#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "backends/gles/DrawList.h"
#include "backends/gles/TextImage.h"

namespace backends {

// Text for the page: the browser lays it out and rasterises it (Canvas 2D fillText), so every
// script its fonts cover draws, Cyrillic included, with no font files shipped. Each (text, size,
// bold, wrap, alignment) is kept until it goes unused for kKeepFrames frames.
class BrowserText final : public TextImages {
public:
    TextImage* Get(const engine::TextRun& run) override;
    // Ends a frame: entries not used in the last kKeepFrames frames are dropped.
    void EndFrame();

    static constexpr std::uint64_t kKeepFrames = 120;

private:
    std::unordered_map<std::string, std::unique_ptr<TextImage>> entries_;
    std::uint64_t frame_ = 0;
};

}  // namespace backends
