/*
 * Wraps text into a box, shrinking the font until it fits, and caches the results. LayOutText
 * tries sizes downward; for each, LayOutAt gets lines from BalancedLines, which calls BreakLines
 * repeatedly with different widths, then measures the block they make. TextLayouts keeps finished
 * blocks by text and box, and Sweep drops those that went unused.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

// A separator standing between words (a dash, a middle dot) ends the line before it rather than
// starting the next one.
bool IsSeparator(std::string_view word) {
    static constexpr std::string_view kSeparators[] = {
        "-", "|", "/", "\xC2\xB7", "\xE2\x80\x93", "\xE2\x80\x94"};
    return std::find(std::begin(kSeparators), std::end(kSeparators), word) != std::end(kSeparators);
}

// The text's lines at one size: each paragraph filled greedily with whole words.
std::vector<std::string> BreakLines(TextMeasurer& measurer, std::string_view text, int pixelSize,
                                    bool bold, float maxWidth) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The <= lets empty text, or text ending in '\n', still yield its last empty line: "a\n" gives
    // "a" and "". After the last paragraph start is size + 1, which ends the loop.
    while (start <= text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t at = 0;
        while (at < paragraph.size()) {
            std::size_t space = std::min(paragraph.find(' ', at), paragraph.size());
            // Separators that follow go with this word.
            for (std::size_t next;
                 (next = paragraph.find_first_not_of(' ', space)) != std::string_view::npos;) {
                // In "a - b" the word first ends at 1; the dash at 2 to 3 is a separator, so the
                // end moves to 3 and the word becomes "a -".
                std::size_t after = std::min(paragraph.find(' ', next), paragraph.size());
                if (!IsSeparator(paragraph.substr(next, after - next))) break;
                space = after;
            }
            std::string_view word = paragraph.substr(at, space - at);
            at = space + 1;
            // Leading and repeated spaces give empty words, which are dropped.
            if (word.empty()) continue;
            std::string longer = line.empty() ? std::string(word) : line + ' ' + std::string(word);
            // An empty line takes its word even when that is wider than maxWidth, so no blank line
            // is pushed ahead of it; LayOutAt then finds that the block doesn't fit.
            if (line.empty() || measurer.LineWidth(longer, pixelSize, bold) <= maxWidth) {
                line = std::move(longer);
            } else {
                lines.push_back(std::move(line));
                line = std::string(word);
            }
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The lines at the narrowest width that still takes no more lines than maxWidth does, so a
// wrapped text ends in a line about as long as the others rather than a word left alone.
std::vector<std::string> BalancedLines(TextMeasurer& measurer, std::string_view text, int pixelSize,
                                       bool bold, float maxWidth) {
    std::vector<std::string> lines = BreakLines(measurer, text, pixelSize, bold, maxWidth);
    if (lines.size() < 2) return lines;
    // Bisects with wide as a width known to need no more lines than maxWidth. Twelve halvings
    // leave a gap of maxWidth / 4096. With words 90 wide, spaces 10 and maxWidth 300, four words
    // first break as three and one; the search settles near 190, giving two and two.
    float narrow = 0, wide = maxWidth;
    for (int step = 0; step < 12; ++step) {
        float width = (narrow + wide) * 0.5f;
        std::vector<std::string> tried = BreakLines(measurer, text, pixelSize, bold, width);
        if (tried.size() <= lines.size()) {
            wide = width;
        } else {
            narrow = width;
        }
    }
    std::vector<std::string> balanced = BreakLines(measurer, text, pixelSize, bold, wide);
    return balanced.size() == lines.size() ? balanced : lines;
}

TextBlock LayOutAt(TextMeasurer& measurer, std::string_view text, int pixelSize, bool bold,
                   float maxWidth, float maxHeight) {
    TextBlock block;
    block.pixelSize = pixelSize;
    std::vector<std::string> lines = BalancedLines(measurer, text, pixelSize, bold, maxWidth);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Measured from the lines themselves, since one overlong word can exceed the width they
        // were broken at.
        block.width = std::max(block.width, measurer.LineWidth(lines[i], pixelSize, bold));
        if (i > 0) block.text += '\n';
        block.text += lines[i];
    }
    block.height = static_cast<float>(lines.size()) * measurer.LineHeight(pixelSize, bold);
    block.fits = block.width <= maxWidth && block.height <= maxHeight;
    return block;
}

}  // namespace

TextBlock LayOutText(TextMeasurer& measurer, std::string_view text, int pixelSize, bool bold,
                     float maxWidth, float maxHeight) {
    // A label asking for 48 pixels may shrink to 29 (28.8 rounded). The floor of 1 keeps tiny
    // sizes from reaching zero.
    int smallest = std::max(
        1, static_cast<int>(std::lround(static_cast<float>(pixelSize) * kSmallestFontShare)));
    // Going down one pixel at a time makes the first fit the largest. The smallest size is
    // returned even with fits false, so the loop ends.
    for (int size = pixelSize;; --size) {
        TextBlock block = LayOutAt(measurer, text, size, bold, maxWidth, maxHeight);
        if (block.fits || size <= smallest) return block;
    }
}

// The measurer is not part of the key, so one cache must be used with one measurer. The returned
// reference survives later insertions, but not a Sweep that erases its entry.
const TextBlock& TextLayouts::Get(TextMeasurer& measurer, const std::string& text, int pixelSize,
                                  bool bold, int maxWidth, int maxHeight) {
    std::string key = text;
    // Keeps the text apart from the numbers: without it, "7" at size 24 and "72" at size 4 would
    // both start with "724".
    key += '\0';
    key += std::to_string(pixelSize) + (bold ? "b" : "r") + std::to_string(maxWidth) + "x" +
           std::to_string(maxHeight);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        TextBlock block = LayOutText(measurer, text, pixelSize, bold, static_cast<float>(maxWidth),
                                     static_cast<float>(maxHeight));
        it = entries_.emplace(std::move(key), Entry{std::move(block)}).first;
    }
    it->second.used = true;
    return it->second.block;
}

// Clearing the mark gives an entry until the next sweep to be asked for again; a block fetched
// since the last sweep therefore outlives this one.
void TextLayouts::Sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->second.used) {
            it = entries_.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

}  // namespace engine
