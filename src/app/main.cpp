#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/Options.h"
#include "app/Run.h"

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // One heap for every thread: the start-up workers' (font look-up, save store) freed memory is
    // then reused by the main thread instead of staying resident in arenas of their own.
    mallopt(M_ARENA_MAX, 1);
#endif
    app::ParseResult parsed = app::ParseCommandLine(argc, argv);
    if (!parsed.options) {
        std::fputs(parsed.output.c_str(), parsed.toStderr ? stderr : stdout);
        return parsed.exitCode;
    }
    return app::Run(*parsed.options);
}
