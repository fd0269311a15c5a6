#include "backends/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "backends/gles/CacheFile.h"
#include "backends/sdl/FontChoice.h"

#include "engine/services/Log.h"

namespace backends {
namespace {

constexpr int kMaxPixelSize = 512;
// Fonts open at this size, then change to what each text needs.
constexpr int kFirstPixelSize = 32;

std::string KeyOf(const std::string& text, int pixelSize, bool bold, engine::TextAlign align) {
    std::string key;
    key.reserve(text.size() + 16);
    key += std::to_string(pixelSize);
    key += bold ? 'b' : 'r';
    key += static_cast<char>('0' + static_cast<int>(align));
    key += '|';
    key += text;
    return key;
}

// The kept answer, when there is one that is whole and still holds.
std::optional<FontChoice> KeptChoice(const std::filesystem::path& file) {
    if (file.empty()) return std::nullopt;
    std::vector<char> bytes = CacheFile::Read(file);
    std::optional<FontChoice> choice = FontChoice::Decode({bytes.data(), bytes.size()});
    if (choice && !choice->StillHolds(std::getenv)) return std::nullopt;
    return choice;
}

}  // namespace

TextCache::~TextCache() {
    if (opening_.valid()) fonts_ = opening_.get();
    for (OpenFace& face : fonts_.faces) {
        if (face.font) TTF_CloseFont(face.font);
    }
    if (fonts_.ttfStarted) TTF_Quit();
}

TextCache::Fonts TextCache::OpenFonts(const std::filesystem::path& choiceFile) {
    Fonts fonts;
    if (TTF_Init() != 0) {
        fonts.problem = std::string("SDL_ttf did not start (") + TTF_GetError() + ")";
        return fonts;
    }
    fonts.ttfStarted = true;
    if (std::optional<FontChoice> kept = KeptChoice(choiceFile)) {
        OpenFaces(*kept, fonts);
        if (fonts.problem.empty()) return fonts;
        fonts.problem.clear();
    }
    std::optional<FontChoice> choice = FontChoice::LookUp(std::getenv, &fonts.problem);
    if (!choice) return fonts;
    OpenFaces(*choice, fonts);
    if (fonts.problem.empty() && !choiceFile.empty()) {
        std::string text = choice->Encode();
        if (!text.empty()) CacheFile::Write(choiceFile, text);
    }
    return fonts;
}

void TextCache::OpenFaces(const FontChoice& choice, Fonts& fonts) {
    for (std::size_t i = 0; i < fonts.faces.size(); ++i) {
        OpenFace& open = fonts.faces[i];
        if (open.font) TTF_CloseFont(open.font);
        open = {};
        const FontChoice::Face& face = choice.faces[i];
        TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), kFirstPixelSize, face.index);
        if (!font) {
            fonts.problem = "cannot open font " + face.file + " (" + TTF_GetError() + ")";
            return;
        }
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        if (i == 1 && choice.syntheticBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
        open.font = font;
        open.pixelSize = kFirstPixelSize;
    }
}

void TextCache::Prefetch() {
    if (!looked_ && !opening_.valid())
        opening_ = std::async(std::launch::async, &OpenFonts, choiceFile_);
}

bool TextCache::FindFonts() {
    if (looked_) return fonts_.problem.empty();
    looked_ = true;
    fonts_ = opening_.valid() ? opening_.get() : OpenFonts(choiceFile_);
    if (!fonts_.problem.empty()) {
        engine::Log::Error(fonts_.problem + "; text is not drawn");
        return false;
    }
    return true;
}

_TTF_Font* TextCache::FontFor(int pixelSize, bool bold) {
    OpenFace& face = fonts_.faces[bold ? 1 : 0];
    if (face.pixelSize != pixelSize) {
        if (TTF_SetFontSize(face.font, pixelSize) != 0) {
            engine::Log::Error("cannot size the font to " + std::to_string(pixelSize) + " px (" +
                               TTF_GetError() + ")");
            return nullptr;
        }
        face.pixelSize = pixelSize;
    }
    return face.font;
}

TextImage* TextCache::Get(const engine::TextRun& run) {
    if (run.text.empty() || run.pixelSize <= 0) return nullptr;
    int pixelSize = std::min(run.pixelSize, kMaxPixelSize);
    std::string key = KeyOf(run.text, pixelSize, run.bold, run.align);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        if (!FindFonts()) return nullptr;
        TTF_Font* font = FontFor(pixelSize, run.bold);
        if (!font) return nullptr;
        auto image = Render(font, run.text, run.align);
        if (!image) return nullptr;
        it = entries_.emplace(std::move(key), std::move(image)).first;
    }
    it->second->lastUsed = frame_;
    return it->second.get();
}

float TextCache::LineWidth(std::string_view line, int pixelSize, bool bold) {
    if (line.empty() || pixelSize <= 0 || !FindFonts()) return 0;
    TTF_Font* font = FontFor(std::min(pixelSize, kMaxPixelSize), bold);
    int w = 0, h = 0;
    if (!font || TTF_SizeUTF8(font, std::string(line).c_str(), &w, &h) != 0) return 0;
    return static_cast<float>(w);
}

float TextCache::LineHeight(int pixelSize, bool bold) {
    if (pixelSize <= 0 || !FindFonts()) return 0;
    TTF_Font* font = FontFor(std::min(pixelSize, kMaxPixelSize), bold);
    return font ? static_cast<float>(TTF_FontLineSkip(font)) : 0;
}

std::unique_ptr<TextImage> TextCache::Render(_TTF_Font* font, const std::string& text,
                                             engine::TextAlign align) {
#if SDL_TTF_VERSION_ATLEAST(2, 20, 0)
    TTF_SetFontWrappedAlign(font, align == engine::TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == engine::TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                      : TTF_WRAPPED_ALIGN_CENTER);
#endif
    // A wrap length of 0 breaks lines only at the layout's '\n's.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!surface) return nullptr;
    auto image = std::make_unique<TextImage>();
    image->width = surface->w;
    image->height = surface->h;
    image->coverage.resize(static_cast<std::size_t>(surface->w) * surface->h);
    SDL_LockSurface(surface);
    const SDL_PixelFormat* format = surface->format;
    for (int y = 0; y < surface->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * surface->pitch);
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
        if (frame_ - it->second->lastUsed > kKeepFrames) {
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace backends
