#include "backends/web/BrowserText.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Sets the page's 2D context for text to this size and face, and notes its ascent and the
// distance from one line to the next (ascent plus descent, whole pixels). The calls below use
// the font set last.
// clang-format off
EM_JS(void, rollpaint_text_font, (int pixelSize, int bold), {
    var page = Module.rollpaintPage || (Module.rollpaintPage = {});
    if (!page.textCanvas) {
        page.textCanvas = document.createElement("canvas");
        page.textContext = page.textCanvas.getContext("2d", {willReadFrequently: true});
    }
    var g = page.textContext;
    page.textFont = (bold ? "bold " : "") + pixelSize + "px sans-serif";
    g.font = page.textFont;
    var probe = g.measureText("Hg");
    page.textAscent = Math.ceil(probe.fontBoundingBoxAscent || pixelSize * 0.93);
    page.textLineHeight = page.textAscent + Math.ceil(probe.fontBoundingBoxDescent || pixelSize * 0.24);
});

EM_JS(float, rollpaint_text_width, (const char* line, int length), {
    return Module.rollpaintPage.textContext.measureText(UTF8ToString(line, length)).width;
});

EM_JS(float, rollpaint_text_line_height, (), { return Module.rollpaintPage.textLineHeight; });

// Draws the lines of text (broken only at its '\n's, each aligned 0 left, 1 centre, 2 right) and
// returns its coverage, top row first, in a buffer the caller frees; null for nothing to draw.
EM_JS(unsigned char*, rollpaint_text_raster, (const char* text, int length, int align, int* size), {
    var page = Module.rollpaintPage, canvas = page.textCanvas, g = page.textContext;
    var lines = UTF8ToString(text, length).split("\n");
    var ascent = page.textAscent, lineHeight = page.textLineHeight;
    var width = 0;
    lines.forEach(function(line) { width = Math.max(width, Math.ceil(g.measureText(line).width)); });
    var height = lineHeight * lines.length;
    if (width <= 0 || height <= 0) return 0;
    if (canvas.width < width || canvas.height < height) {
        canvas.width = Math.max(canvas.width, width);
        canvas.height = Math.max(canvas.height, height);
        g.font = page.textFont;  // resizing a canvas resets its context
    }
    g.clearRect(0, 0, width, height);
    g.fillStyle = "#fff";
    g.textBaseline = "alphabetic";
    lines.forEach(function(line, i) {
        var w = g.measureText(line).width;
        var x = align == 0 ? 0 : align == 1 ? (width - w) / 2 : width - w;
        g.fillText(line, x, i * lineHeight + ascent);
    });
    var rgba = g.getImageData(0, 0, width, height).data;
    var coverage = _malloc(width * height);
    for (var p = 0, n = width * height; p < n; ++p) HEAPU8[coverage + p] = rgba[p * 4 + 3];
    HEAP32[size >> 2] = width;
    HEAP32[(size >> 2) + 1] = height;
    return coverage;
});
// clang-format on

namespace backends {
namespace {

constexpr int kMaxPixelSize = 512;

std::string KeyOf(std::string_view text, int pixelSize, bool bold, engine::TextAlign align) {
    return std::to_string(pixelSize) + (bold ? "b" : "r") +
           std::to_string(static_cast<int>(align)) + "/" + std::string(text);
}

int AlignCode(engine::TextAlign align) {
    if (align == engine::TextAlign::Left) return 0;
    return align == engine::TextAlign::Right ? 2 : 1;
}

}  // namespace

TextImage* BrowserText::Get(const engine::TextRun& run) {
    if (run.text.empty() || run.pixelSize <= 0) return nullptr;
    int pixelSize = std::min(run.pixelSize, kMaxPixelSize);
    std::string key = KeyOf(run.text, pixelSize, run.bold, run.align);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        int size[2] = {0, 0};
        rollpaint_text_font(pixelSize, run.bold ? 1 : 0);
        unsigned char* coverage = rollpaint_text_raster(
            run.text.data(), static_cast<int>(run.text.size()), AlignCode(run.align), size);
        if (!coverage) return nullptr;
        auto image = std::make_unique<TextImage>();
        image->width = size[0];
        image->height = size[1];
        image->coverage.resize(static_cast<std::size_t>(size[0]) * size[1]);
        // The atlas takes rows bottom to top.
        for (int y = 0; y < size[1]; ++y) {
            std::memcpy(&image->coverage[static_cast<std::size_t>(size[1] - 1 - y) * size[0]],
                        coverage + static_cast<std::size_t>(y) * size[0],
                        static_cast<std::size_t>(size[0]));
        }
        std::free(coverage);
        it = entries_.emplace(key, std::move(image)).first;
    }
    it->second->lastUsed = frame_;
    return it->second.get();
}

float BrowserText::LineWidth(std::string_view line, int pixelSize, bool bold) {
    if (line.empty() || pixelSize <= 0) return 0;
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    // The layout asks again every frame; the page's measuring is a call out of the program.
    std::string key = KeyOf(line, pixelSize, bold, engine::TextAlign::Left);
    auto it = widths_.find(key);
    if (it != widths_.end()) return it->second;
    if (widths_.size() >= kMaxWidths) widths_.clear();
    rollpaint_text_font(pixelSize, bold ? 1 : 0);
    float width = rollpaint_text_width(line.data(), static_cast<int>(line.size()));
    widths_.emplace(std::move(key), width);
    return width;
}

float BrowserText::LineHeight(int pixelSize, bool bold) {
    if (pixelSize <= 0) return 0;
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    int key = pixelSize * 2 + (bold ? 1 : 0);
    auto it = heights_.find(key);
    if (it != heights_.end()) return it->second;
    rollpaint_text_font(pixelSize, bold ? 1 : 0);
    return heights_.emplace(key, rollpaint_text_line_height()).first->second;
}

void BrowserText::EndFrame() {
    ++frame_;
    std::erase_if(entries_, [this](const auto& entry) {
        return frame_ - entry.second->lastUsed > kKeepFrames;
    });
}

}  // namespace backends
