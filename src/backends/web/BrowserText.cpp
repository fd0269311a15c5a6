#include "backends/web/BrowserText.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Lays text out as the desktop does (explicit line breaks, then greedy word wrap within wrap
// pixels when wrap > 0, lines aligned 0 left, 1 centre, 2 right) and returns its coverage, top row
// first, in a buffer the caller frees; null for nothing to draw.
// clang-format off
EM_JS(unsigned char*, rollpaint_text_raster, (const char* text, int length, int pixelSize, int bold,
                                              int wrap, int align, int* size), {
    var page = Module.rollpaintPage || (Module.rollpaintPage = {});
    if (!page.textCanvas) {
        page.textCanvas = document.createElement("canvas");
        page.textContext = page.textCanvas.getContext("2d", {willReadFrequently: true});
    }
    var canvas = page.textCanvas, g = page.textContext;
    var font = (bold ? "bold " : "") + pixelSize + "px sans-serif";
    g.font = font;
    var lines = [];
    UTF8ToString(text, length).split("\n").forEach(function(paragraph) {
        if (wrap <= 0) { lines.push(paragraph); return; }
        var line = "";
        paragraph.split(" ").forEach(function(word) {
            var candidate = line ? line + " " + word : word;
            if (line && g.measureText(candidate).width > wrap) { lines.push(line); line = word; }
            else line = candidate;
        });
        lines.push(line);
    });
    var probe = g.measureText("Hg");
    var ascent = Math.ceil(probe.fontBoundingBoxAscent || pixelSize * 0.93);
    var lineHeight = ascent + Math.ceil(probe.fontBoundingBoxDescent || pixelSize * 0.24);
    var width = 0;
    lines.forEach(function(line) { width = Math.max(width, Math.ceil(g.measureText(line).width)); });
    var height = lineHeight * lines.length;
    if (width <= 0 || height <= 0) return 0;
    if (canvas.width < width || canvas.height < height) {
        canvas.width = Math.max(canvas.width, width);
        canvas.height = Math.max(canvas.height, height);
    }
    g.clearRect(0, 0, width, height);
    g.font = font;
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

std::string KeyOf(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                  engine::TextAlign align) {
    return std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(wrapWidth) + "/" +
           std::to_string(static_cast<int>(align)) + "/" + text;
}

int AlignCode(engine::TextAlign align) {
    if (align == engine::TextAlign::Left) return 0;
    return align == engine::TextAlign::Right ? 2 : 1;
}

}  // namespace

TextImage* BrowserText::Get(const engine::TextRun& run) {
    if (run.text.empty() || run.pixelSize <= 0) return nullptr;
    int pixelSize = std::min(run.pixelSize, kMaxPixelSize);
    int wrapWidth = std::max(run.wrapWidth, 1);
    std::string key = KeyOf(run.text, pixelSize, run.bold, wrapWidth, run.align);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        int size[2] = {0, 0};
        unsigned char* coverage =
            rollpaint_text_raster(run.text.data(), static_cast<int>(run.text.size()), pixelSize,
                                  run.bold ? 1 : 0, wrapWidth, AlignCode(run.align), size);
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

void BrowserText::EndFrame() {
    ++frame_;
    std::erase_if(entries_, [this](const auto& entry) {
        return frame_ - entry.second->lastUsed > kKeepFrames;
    });
}

}  // namespace backends
