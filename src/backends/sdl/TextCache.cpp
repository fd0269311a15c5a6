/*
 * Serves text images and measurements from the cheapest source that has them: images from memory,
 * then either kind from the store on disk, and last from SDL_ttf, whose answer is then kept. Begin
 * does the start-up reading, on Prefetch's worker or on the first request, and Started takes its
 * result over once before the kept texts or fonts are used. Fonts may stay closed until FindFonts
 * is reached by a text that was not kept. Pointers from Get last until EndFrame drops the entry.
 */
#include "backends/sdl/TextCache.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "backends/gles/CacheFile.h"
#include "backends/sdl/FontChoice.h"
#include "backends/sdl/FontLibraries.h"

#include "engine/services/Log.h"

namespace backends {
namespace {

// Sizes are capped before the key is built, so requests for 600 and 900 share the entry for 512,
// and measurements are capped the same way as images.
constexpr int kMaxPixelSize = 512;
// Fonts open at this size, then change to what each text needs.
constexpr int kFirstPixelSize = 32;

// what: 'i' for an image, 'w' for a width, 'h' for a line height.
std::string KeyOf(char what, std::string_view text, int pixelSize, bool bold,
                  engine::TextAlign align) {
    // For example, 'i', "Play", 32, bold and an alignment of value 1 give "i32b1|Play". The text
    // comes last, so a '|' inside it cannot be mistaken for the separator.
    std::string key;
    key.reserve(text.size() + 16);
    key += what;
    key += std::to_string(pixelSize);
    key += bold ? 'b' : 'r';
    key += static_cast<char>('0' + static_cast<int>(align));
    key += '|';
    key += text;
    return key;
}

// The kept answer, when there is one that is whole and still holds.
std::optional<FontChoice> KeptChoice(const std::filesystem::path& file) {
    std::vector<char> bytes = CacheFile::Read(file);
    std::optional<FontChoice> choice = FontChoice::Decode({bytes.data(), bytes.size()});
    if (choice && !choice->StillHolds(std::getenv)) return std::nullopt;
    return choice;
}

std::filesystem::path ChoiceFile(const std::filesystem::path& cacheDir) {
    // An empty folder stays empty; joining it would give a relative path in the working directory.
    return cacheDir.empty() ? cacheDir : cacheDir / "font-choice";
}

std::filesystem::path TextsFolder(const std::filesystem::path& cacheDir) {
    return cacheDir.empty() ? cacheDir : cacheDir / "texts";
}

}  // namespace

TextCache::~TextCache() {
    // A prefetch nobody collected may hold open fonts. Taking it over waits for the worker and
    // puts them in fonts_, where the loop below closes them before SDL_ttf quits.
    if (starting_.valid()) Started();
    kept_.Save();
    for (OpenFace& face : fonts_.faces) {
        if (face.font) fonts_.ttf->TTF_CloseFont(face.font);
    }
    if (fonts_.ttf) fonts_.ttf->TTF_Quit();
}

// Static and given its own copy of the folder by std::async, so the worker touches no members
// while the owner's thread goes on using the object.
TextCache::Start TextCache::Begin(const std::filesystem::path& cacheDir) {
    Start start;
    if (!cacheDir.empty()) start.keptChoice = KeptChoice(ChoiceFile(cacheDir));
    if (start.keptChoice) {
        // The encoded choice is part of the store's identity, so texts drawn with other fonts are
        // not taken for these.
        start.kept = KeptTexts(TextsFolder(cacheDir), start.keptChoice->Encode());
        // Leaving start.fonts unset tells Started that opening them was put off.
        if (!start.kept.Empty()) return start;
    }
    start.fonts = OpenFonts(cacheDir, start.keptChoice);
    return start;
}

TextCache::Fonts TextCache::OpenFonts(const std::filesystem::path& cacheDir,
                                      const std::optional<FontChoice>& kept) {
    Fonts fonts;
    const TtfCalls* ttf = Ttf(&fonts.problem);
    if (!ttf) return fonts;
    if (ttf->TTF_Init() != 0) {
        fonts.problem = std::string("SDL_ttf did not start (") + TTF_GetError() + ")";
        return fonts;
    }
    // Set only after TTF_Init succeeds, since the destructor takes it as the sign that TTF_Quit is
    // due.
    fonts.ttf = ttf;
    if (kept) {
        OpenFaces(*kept, fonts);
        if (fonts.problem.empty()) return fonts;
        // A kept choice that no longer opens is not final: its message is dropped so that the
        // fresh look-up is judged on its own result.
        fonts.problem.clear();
    }
    std::optional<FontChoice> choice = FontChoice::LookUp(std::getenv, &fonts.problem);
    if (!choice) return fonts;
    OpenFaces(*choice, fonts);
    if (fonts.problem.empty() && !cacheDir.empty() && !fonts.choice.empty())
        CacheFile::Write(ChoiceFile(cacheDir), fonts.choice);
    return fonts;
}

void TextCache::OpenFaces(const FontChoice& choice, Fonts& fonts) {
    for (std::size_t i = 0; i < fonts.faces.size(); ++i) {
        OpenFace& open = fonts.faces[i];
        // On a second attempt the first may have opened the regular face before the bold one
        // failed; it is closed here instead of leaking.
        if (open.font) fonts.ttf->TTF_CloseFont(open.font);
        open = {};
        const FontChoice::Face& face = choice.faces[i];
        TTF_Font* font =
            fonts.ttf->TTF_OpenFontIndex(face.file.c_str(), kFirstPixelSize, face.index);
        if (!font) {
            fonts.problem = "cannot open font " + face.file + " (" + TTF_GetError() + ")";
            return;
        }
        fonts.ttf->TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (i == 1 && choice.syntheticBold) fonts.ttf->TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        open.font = font;
        open.pixelSize = kFirstPixelSize;
    }
    // Reached only with both faces open, so an empty choice means the set is incomplete.
    fonts.choice = choice.Encode();
}

void TextCache::Prefetch() {
    // get() leaves the future invalid, so started_ is needed as well to keep a late call from
    // launching the work again.
    if (!started_ && !starting_.valid())
        starting_ = std::async(std::launch::async, &Begin, cacheDir_);
}

void TextCache::Started() {
    if (started_) return;
    started_ = true;
    // Blocks until the worker is done; without a prefetch the same work runs here on the caller's
    // thread.
    Start start = starting_.valid() ? starting_.get() : Begin(cacheDir_);
    kept_ = std::move(start.kept);
    keptChoice_ = std::move(start.keptChoice);
    if (start.fonts) {
        fontsOpened_ = true;
        fonts_ = std::move(*start.fonts);
    }
}

bool TextCache::FindFonts() {
    // Later calls repeat the first outcome, so a failure is logged once and not for each text.
    if (fontsLooked_) return fonts_.problem.empty();
    fontsLooked_ = true;
    Started();
    if (!fontsOpened_) {
        fontsOpened_ = true;
        fonts_ = OpenFonts(cacheDir_, keptChoice_);
    }
    if (!fonts_.problem.empty()) {
        engine::Log::Error(fonts_.problem + "; text is not drawn");
        return false;
    }
    // Fonts other than the kept answer's (it no longer opened, or there was none) keep what
    // they draw under a key of their own.
    if (!keptChoice_ || keptChoice_->Encode() != fonts_.choice)
        kept_ = KeptTexts(TextsFolder(cacheDir_), fonts_.choice);
    return true;
}

_TTF_Font* TextCache::FontFor(int pixelSize, bool bold) {
    // One font object serves all sizes of a face, so the returned font has this size only until
    // the next call for the same face.
    OpenFace& face = fonts_.faces[bold ? 1 : 0];
    if (face.pixelSize != pixelSize) {
        if (fonts_.ttf->TTF_SetFontSize(face.font, pixelSize) != 0) {
            engine::Log::Error("cannot size the font to " + std::to_string(pixelSize) + " px (" +
                               TTF_GetError() + ")");
            return nullptr;
        }
        // Recorded only on success, so a failed size is tried again next time.
        face.pixelSize = pixelSize;
    }
    return face.font;
}

TextImage* TextCache::Get(const engine::TextRun& run) {
    if (run.text.empty() || run.pixelSize <= 0) return nullptr;
    Started();
    int pixelSize = std::min(run.pixelSize, kMaxPixelSize);
    std::string key = KeyOf('i', run.text, pixelSize, run.bold, run.align);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        std::unique_ptr<TextImage> image = kept_.Image(key);
        if (!image) {
            if (!FindFonts()) return nullptr;
            TTF_Font* font = FontFor(pixelSize, run.bold);
            if (!font) return nullptr;
            image = Render(font, run.text, run.align);
            if (!image) return nullptr;
            // Has to come after FindFonts, which may have replaced kept_ with a store for other
            // fonts, and before key is moved from below.
            kept_.KeepImage(key, *image);
        }
        it = entries_.emplace(std::move(key), std::move(image)).first;
    }
    it->second->lastUsed = frame_;
    return it->second.get();
}

std::optional<float> TextCache::Measured(char what, std::string_view line, int pixelSize,
                                         bool bold) {
    Started();
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    // Alignment does not change a measurement, so a fixed value lets one entry serve them all.
    std::string key = KeyOf(what, line, pixelSize, bold, engine::TextAlign::Left);
    if (std::optional<float> kept = kept_.Measure(key)) return kept;
    if (!FindFonts()) return std::nullopt;
    TTF_Font* font = FontFor(pixelSize, bold);
    if (!font) return std::nullopt;
    int value = 0, unused = 0;
    if (what == 'h') {
        value = fonts_.ttf->TTF_FontLineSkip(font);
    } else if (fonts_.ttf->TTF_SizeUTF8(font, std::string(line).c_str(), &value, &unused) != 0) {
        return std::nullopt;
    }
    kept_.KeepMeasure(key, static_cast<float>(value));
    return static_cast<float>(value);
}

float TextCache::LineWidth(std::string_view line, int pixelSize, bool bold) {
    if (line.empty() || pixelSize <= 0) return 0;
    return Measured('w', line, pixelSize, bold).value_or(0);
}

float TextCache::LineHeight(int pixelSize, bool bold) {
    if (pixelSize <= 0) return 0;
    return Measured('h', {}, pixelSize, bold).value_or(0);
}

std::unique_ptr<TextImage> TextCache::Render(_TTF_Font* font, const std::string& text,
                                             engine::TextAlign align) const {
    fonts_.ttf->TTF_SetFontWrappedAlign(
        font, align == engine::TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
              : align == engine::TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                  : TTF_WRAPPED_ALIGN_CENTER);
    // A wrap length of 0 breaks lines only at the layout's '\n's.
    SDL_Surface* surface = fonts_.ttf->TTF_RenderUTF8_Blended_Wrapped(
        font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!surface) return nullptr;
    auto image = std::make_unique<TextImage>();
    image->width = surface->w;
    image->height = surface->h;
    // The cast comes first so that the product is computed in size_t and not in int.
    image->coverage.resize(static_cast<std::size_t>(surface->w) * surface->h);
    SDL_LockSurface(surface);
    const SDL_PixelFormat* format = surface->format;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * surface->pitch);
        // Rows are stored bottom first: in a 3-row surface, row 0 lands in image row 2. The source
        // is stepped by pitch in bytes, because a surface row may be padded beyond its pixels.
        std::uint8_t* out =
            &image->coverage[static_cast<std::size_t>(surface->h - 1 - y) * surface->w];
        for (int x = 0; x < surface->w; ++x)
            out[x] = static_cast<std::uint8_t>((row[x] & format->Amask) >> format->Ashift);
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
    return image;
}

void TextCache::EndFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // An image last used in frame 10 survives while frame_ is at most 130 and goes at 131,
        // where the difference is 121.
        if (frame_ - it->second->lastUsed > kKeepFrames) {
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace backends
