#pragma once

#include <cstdio>

#include "app/Options.h"

namespace app {

// Prints every level as "level N WxH", its rows of digits, then a blank line.
void DumpLevels(std::FILE* out);

// Runs the game with these options; returns the process exit code.
int Run(const Options& options);

}  // namespace app
