#include <cstdio>

#include "app/Options.h"
#include "app/Run.h"

int main(int argc, char** argv) {
    app::ParseResult parsed = app::ParseCommandLine(argc, argv);
    if (!parsed.options) {
        std::fputs(parsed.output.c_str(), parsed.toStderr ? stderr : stdout);
        return parsed.exitCode;
    }
    return app::Run(*parsed.options);
}
