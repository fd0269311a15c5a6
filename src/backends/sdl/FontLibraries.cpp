#include "backends/sdl/FontLibraries.h"

#include <dlfcn.h>

namespace backends {
namespace {

template <typename Calls> struct Loaded {
    Calls calls;
    std::string problem;  // empty when every call was found
};

// The library, never closed (fonts and the text drawn with them live as long as the process);
// nullptr with why in problem.
void* Open(const char* library, std::string& problem) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        problem = std::string("cannot load ") + library + " (" + (why ? why : "?") + ")";
    }
    return handle;
}

// One call's address; nullptr, with the first call missed named in problem.
void* Find(void* handle, const char* library, const char* name, std::string& problem) {
    void* address = dlsym(handle, name);
    if (!address && problem.empty()) problem = std::string(library) + " has no " + name;
    return address;
}

// Opens the library and finds every call findAll asks for: findAll(calls, find) sets each call
// from find(its name).
template <typename Calls, typename FindAll>
Loaded<Calls> Load(const char* library, FindAll findAll) {
    Loaded<Calls> loaded;
    if (void* handle = Open(library, loaded.problem)) {
        findAll(loaded.calls,
                [&](const char* name) { return Find(handle, library, name, loaded.problem); });
    }
    return loaded;
}

template <typename Calls> const Calls* Answer(const Loaded<Calls>& loaded, std::string* problem) {
    if (loaded.problem.empty()) return &loaded.calls;
    if (problem) *problem = loaded.problem;
    return nullptr;
}

#define ROLLPAINT_FIND_CALL(name) calls.name = reinterpret_cast<decltype(calls.name)>(find(#name));

}  // namespace

const TtfCalls* Ttf(std::string* problem) {
    static const Loaded<TtfCalls> loaded =
        Load<TtfCalls>("libSDL2_ttf-2.0.so.0",
                       [](TtfCalls& calls, auto find) { ROLLPAINT_TTF_CALLS(ROLLPAINT_FIND_CALL) });
    return Answer(loaded, problem);
}

const FontconfigCalls* Fontconfig(std::string* problem) {
    static const Loaded<FontconfigCalls> loaded =
        Load<FontconfigCalls>("libfontconfig.so.1", [](FontconfigCalls& calls, auto find) {
            ROLLPAINT_FONTCONFIG_CALLS(ROLLPAINT_FIND_CALL)
        });
    return Answer(loaded, problem);
}

#undef ROLLPAINT_FIND_CALL

}  // namespace backends
