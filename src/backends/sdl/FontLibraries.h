#pragma once

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <string>

namespace backends {

// SDL_ttf (and FreeType and HarfBuzz behind it) and fontconfig are loaded the first time a text
// has to be measured or drawn anew, not with the window: when a start's texts are all kept on
// disk (KeptTexts), none of their code is mapped, and that code is most of what text costs a
// start in time and memory.

#define ROLLPAINT_TTF_CALLS(X)                                                                     \
    X(TTF_Init)                                                                                    \
    X(TTF_Quit)                                                                                    \
    X(TTF_OpenFontIndex)                                                                           \
    X(TTF_CloseFont)                                                                               \
    X(TTF_SetFontHinting)                                                                          \
    X(TTF_SetFontStyle)                                                                            \
    X(TTF_SetFontSize)                                                                             \
    X(TTF_SetFontWrappedAlign)                                                                     \
    X(TTF_SizeUTF8)                                                                                \
    X(TTF_FontLineSkip)                                                                            \
    X(TTF_RenderUTF8_Blended_Wrapped)

#define ROLLPAINT_FONTCONFIG_CALLS(X)                                                              \
    X(FcInit)                                                                                      \
    X(FcFini)                                                                                      \
    X(FcNameParse)                                                                                 \
    X(FcPatternAddInteger)                                                                         \
    X(FcConfigSubstitute)                                                                          \
    X(FcDefaultSubstitute)                                                                         \
    X(FcFontMatch)                                                                                 \
    X(FcPatternDestroy)                                                                            \
    X(FcPatternGetString)                                                                          \
    X(FcPatternGetInteger)                                                                         \
    X(FcConfigGetCurrent)                                                                          \
    X(FcConfigGetConfigFiles)                                                                      \
    X(FcConfigGetCacheDirs)                                                                        \
    X(FcConfigGetFontDirs)                                                                         \
    X(FcStrListNext)                                                                               \
    X(FcStrListDone)

#define ROLLPAINT_DECLARE_CALL(name) decltype(&::name) name = nullptr;
struct TtfCalls {
    ROLLPAINT_TTF_CALLS(ROLLPAINT_DECLARE_CALL)
};
struct FontconfigCalls {
    ROLLPAINT_FONTCONFIG_CALLS(ROLLPAINT_DECLARE_CALL)
};
#undef ROLLPAINT_DECLARE_CALL

// Each library is loaded once, by the first call from any thread, and stays loaded. nullptr,
// with why in problem, when it or one of its calls is missing.
const TtfCalls* Ttf(std::string* problem);
const FontconfigCalls* Fontconfig(std::string* problem);

}  // namespace backends
