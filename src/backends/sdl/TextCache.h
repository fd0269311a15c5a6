#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backends/gles/DrawList.h"
#include "backends/gles/TextImage.h"
#include "engine/ui/Rect.h"
#include "engine/ui/TextMeasurer.h"

struct _TTF_Font;

namespace backends {

struct FontChoice;

// Measures and renders UTF-8 text with SDL_ttf from the fonts of a FontChoice, caching each
// (text, size, bold, alignment). One font is open per face, set to each size as text needs it,
// and entries unused for a while are dropped.
class TextCache final : public TextImages, public engine::TextMeasurer {
public:
    // choiceFile: where the font choice is kept for later starts; empty asks fontconfig each
    // time.
    explicit TextCache(std::filesystem::path choiceFile = {})
        : choiceFile_(std::move(choiceFile)) {}
    ~TextCache() override;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Starts looking up and opening the fonts on a worker thread, so it overlaps other start-up
    // work.
    void Prefetch();
    // The run's lines, each aligned as it asks, or nullptr when there is nothing to draw or no
    // font.
    TextImage* Get(const engine::TextRun& run) override;
    // 0 without a font: nothing is drawn then.
    float LineWidth(std::string_view line, int pixelSize, bool bold) override;
    float LineHeight(int pixelSize, bool bold) override;
    // Ends a frame: entries not used in the last kKeepFrames frames are dropped.
    void EndFrame();
    std::size_t EntryCount() const { return entries_.size(); }

    static constexpr std::uint64_t kKeepFrames = 120;

private:
    struct OpenFace {
        _TTF_Font* font = nullptr;
        int pixelSize = 0;
    };
    // What the worker hands over: both faces open, or why there is no text.
    struct Fonts {
        std::array<OpenFace, 2> faces{};  // regular, bold
        bool ttfStarted = false;
        std::string problem;  // why there is no font, or empty
    };
    static Fonts OpenFonts(const std::filesystem::path& choiceFile);
    // Opens both faces into fonts, or says in its problem why not.
    static void OpenFaces(const FontChoice& choice, Fonts& fonts);
    bool FindFonts();
    _TTF_Font* FontFor(int pixelSize, bool bold);
    static std::unique_ptr<TextImage> Render(_TTF_Font* font, const std::string& text,
                                             engine::TextAlign align);

    std::filesystem::path choiceFile_;
    bool looked_ = false;
    std::future<Fonts> opening_;
    Fonts fonts_;
    std::unordered_map<std::string, std::unique_ptr<TextImage>> entries_;
    std::uint64_t frame_ = 0;
};

}  // namespace backends
