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
    // Blocks from 64 KiB up get mappings of their own, which go back whole when freed. Left to
    // itself glibc raises this bound to the largest such block freed so far (a megabyte during
    // start-up), and blocks below it then come from the heap, where their freed space stays.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
#endif
    app::ParseResult parsed = app::ParseCommandLine(argc, argv);
    if (!parsed.options) {
        std::fputs(parsed.output.c_str(), parsed.toStderr ? stderr : stdout);
        return parsed.exitCode;
    }
    return app::Run(*parsed.options);
}
