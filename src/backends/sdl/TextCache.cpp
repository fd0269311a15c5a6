#include "backends/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>

namespace backends {
namespace {

constexpr std::size_t kMaxOpenFonts = 8;
constexpr int kMaxPixelSize = 512;

bool MatchFace(bool bold, std::string& file, int& index, int& weight) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ru"));
    if (!pattern) return false;
    if (bold) FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found) {
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
        if (FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) != FcResultMatch)
            weight = FC_WEIGHT_REGULAR;
    }
    FcPatternDestroy(match);
    return found;
}

std::string KeyOf(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                  engine::TextAlign align) {
    std::string key;
    key.reserve(text.size() + 24);
    key += std::to_string(pixelSize);
    key += bold ? 'b' : 'r';
    key += std::to_string(wrapWidth);
    key += static_cast<char>('0' + static_cast<int>(align));
    key += '|';
    key += text;
    return key;
}

}  // namespace

TextCache::~TextCache() {
    for (OpenFont& f : fonts_) TTF_CloseFont(f.font);
    if (ttfReady_) TTF_Quit();
}

TextCache::Faces TextCache::LookUpFaces() {
    Faces faces;
    if (!FcInit()) {
        faces.problem = "fontconfig did not start";
        return faces;
    }
    int weight = 0;
    if (!MatchFace(false, faces.regular.file, faces.regular.index, weight)) {
        faces.problem = "no font with Cyrillic found";
        return faces;
    }
    if (!MatchFace(true, faces.bold.file, faces.bold.index, weight) ||
        weight < FC_WEIGHT_DEMIBOLD) {
        // No real bold face: embolden the regular one.
        faces.bold = faces.regular;
        faces.bold.syntheticBold = true;
    }
    // Only the file names are needed from here on.
    FcFini();
    return faces;
}

void TextCache::Prefetch() {
    if (!looked_ && !lookup_.valid()) lookup_ = std::async(std::launch::async, &LookUpFaces);
}

bool TextCache::FindFonts() {
    if (looked_) return !regular_.file.empty();
    looked_ = true;
    Faces faces = lookup_.valid() ? lookup_.get() : LookUpFaces();
    if (!faces.problem.empty()) {
        std::fprintf(stderr, "rollpaint: %s; text is not drawn\n", faces.problem.c_str());
        return false;
    }
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "rollpaint: SDL_ttf did not start (%s); text is not drawn\n",
                     TTF_GetError());
        return false;
    }
    ttfReady_ = true;
    regular_ = faces.regular;
    bold_ = faces.bold;
    return true;
}

_TTF_Font* TextCache::FontFor(int pixelSize, bool bold) {
    for (auto it = fonts_.begin(); it != fonts_.end(); ++it) {
        if (it->pixelSize == pixelSize && it->bold == bold) {
            fonts_.splice(fonts_.begin(), fonts_, it);
            return it->font;
        }
    }
    const FontFace& face = bold ? bold_ : regular_;
    TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), pixelSize, face.index);
    if (!font) {
        std::fprintf(stderr, "rollpaint: cannot open font %s (%s)\n", face.file.c_str(),
                     TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (face.syntheticBold) TTF_SetFontStyle(font, TTF_STYLE_BOLD);
    fonts_.push_front({pixelSize, bold, font});
    if (fonts_.size() > kMaxOpenFonts) {
        TTF_CloseFont(fonts_.back().font);
        fonts_.pop_back();
    }
    return font;
}

TextImage* TextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                          engine::TextAlign align) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    wrapWidth = std::max(wrapWidth, 1);
    bool multiLine = text.find('\n') != std::string::npos;
    // Text that fits on one line is keyed without its wrap width, so a rectangle that changes size
    // does not render it again every frame.
    std::string key = KeyOf(text, pixelSize, bold, 0, align);
    auto it = entries_.find(key);
    bool fits = it != entries_.end() && (multiLine || it->second->width <= wrapWidth);
    if (!fits) {
        if (!FindFonts()) return nullptr;
        TTF_Font* font = FontFor(pixelSize, bold);
        if (!font) return nullptr;
        int w = 0, h = 0;
        bool oneLine =
            !multiLine && TTF_SizeUTF8(font, text.c_str(), &w, &h) == 0 && w <= wrapWidth;
        int wrap = oneLine ? 0 : wrapWidth;
        key = KeyOf(text, pixelSize, bold, wrap, align);
        it = entries_.find(key);
        if (it == entries_.end()) {
            auto image = Render(font, text, wrap, align);
            if (!image) return nullptr;
            it = entries_.emplace(key, std::move(image)).first;
        }
    }
    it->second->lastUsed = frame_;
    return it->second.get();
}

std::unique_ptr<TextImage> TextCache::Render(_TTF_Font* font, const std::string& text, int wrap,
                                             engine::TextAlign align) {
#if SDL_TTF_VERSION_ATLEAST(2, 20, 0)
    TTF_SetFontWrappedAlign(font, align == engine::TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == engine::TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                      : TTF_WRAPPED_ALIGN_CENTER);
#endif
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(
        font, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap));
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
