#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backends/gles/DrawList.h"
#include "backends/gles/TextImage.h"
#include "backends/sdl/FontChoice.h"
#include "backends/sdl/KeptTexts.h"
#include "engine/ui/Rect.h"
#include "engine/ui/TextMeasurer.h"

struct _TTF_Font;

namespace backends {

struct TtfCalls;

// Measures and renders UTF-8 text with SDL_ttf from the fonts of a FontChoice, caching each
// (text, size, bold, alignment). One font is open per face, set to each size as text needs it,
// and entries unused for a while are dropped. With a cache folder, what was measured and drawn
// is kept there (KeptTexts) for later starts, which open fonts only for a text not kept.
class TextCache final : public TextImages, public engine::TextMeasurer {
public:
    // cacheDir: where the font choice and the texts are kept for later starts; empty keeps
    // nothing and asks fontconfig each time.
    explicit TextCache(std::filesystem::path cacheDir = {}) : cacheDir_(std::move(cacheDir)) {}
    ~TextCache() override;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Starts reading what is kept (and, when no text is, opening the fonts) on a worker thread,
    // so it overlaps other start-up work.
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
    // Whether fonts were opened (or tried): not while every text shown was kept.
    bool FontsOpened() const { return fontsOpened_; }

    static constexpr std::uint64_t kKeepFrames = 120;

private:
    struct OpenFace {
        _TTF_Font* font = nullptr;
        int pixelSize = 0;
    };
    // Both faces open, or why there is no text.
    struct Fonts {
        const TtfCalls* ttf = nullptr;    // set once SDL_ttf has started
        std::array<OpenFace, 2> faces{};  // regular, bold
        std::string choice;               // the encoded font choice the faces came from
        std::string problem;              // why there is no font, or empty
    };
    // What the worker hands over.
    struct Start {
        KeptTexts kept;
        std::optional<FontChoice> keptChoice;  // a kept answer that still holds
        std::optional<Fonts> fonts;            // opened when nothing was kept under the kept answer
    };
    static Start Begin(const std::filesystem::path& cacheDir);
    static Fonts OpenFonts(const std::filesystem::path& cacheDir,
                           const std::optional<FontChoice>& kept);
    // Opens both faces into fonts, or says in its problem why not.
    static void OpenFaces(const FontChoice& choice, Fonts& fonts);
    // Takes over what the worker did, once.
    void Started();
    bool FindFonts();
    _TTF_Font* FontFor(int pixelSize, bool bold);
    // what: 'w' for the line's width, 'h' for the line height; nullopt without a font.
    std::optional<float> Measured(char what, std::string_view line, int pixelSize, bool bold);
    std::unique_ptr<TextImage> Render(_TTF_Font* font, const std::string& text,
                                      engine::TextAlign align) const;

    std::filesystem::path cacheDir_;
    std::future<Start> starting_;
    bool started_ = false;
    KeptTexts kept_;
    std::optional<FontChoice> keptChoice_;
    bool fontsOpened_ = false;  // fonts_ holds what opening them gave
    bool fontsLooked_ = false;  // FindFonts has checked (and logged) fonts_
    Fonts fonts_;
    std::unordered_map<std::string, std::unique_ptr<TextImage>> entries_;
    std::uint64_t frame_ = 0;
};

}  // namespace backends
