#include "engine/ui/StandInText.h"

#include <cstdint>

namespace engine {
namespace {

// The next code point of UTF-8 text from i on (moving i past it); U+FFFD for a bad byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    auto byte = [&text](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
    std::uint8_t lead = byte(i++);
    int more = lead < 0x80         ? 0
               : lead >> 5 == 0x6  ? 1
               : lead >> 4 == 0xE  ? 2
               : lead >> 3 == 0x1E ? 3
                                   : -1;
    if (more < 0) return 0xFFFD;
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        c = c << 6 | (byte(i++) & 0x3F);
    }
    return c;
}

constexpr std::u32string_view kNarrow = U" !'(),-./:;I[]fijlrt|·";
constexpr std::u32string_view kWide = U"MWmw@ЖШЩЫЮжшщыюФф";

bool IsCapital(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'А' && c <= U'Я') || c == U'Ё';
}

// A character's advance as a share of the pixel size.
float Advance(char32_t c) {
    if (kNarrow.find(c) != std::u32string_view::npos) return 0.42f;
    if (kWide.find(c) != std::u32string_view::npos) return 1.0f;
    if (IsCapital(c)) return 0.8f;
    return 0.68f;
}

}  // namespace

float StandInText::LineWidth(std::string_view line, int pixelSize, bool bold) {
    float ems = 0;
    for (std::size_t i = 0; i < line.size();) ems += Advance(NextCodePoint(line, i));
    // One pixel more for the hinted advances a font rounds up at small sizes.
    return ems * static_cast<float>(pixelSize) * (bold ? 1.1f : 1.0f) + 1;
}

float StandInText::LineHeight(int pixelSize, bool) { return 1.2f * static_cast<float>(pixelSize); }

}  // namespace engine
