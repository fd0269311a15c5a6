#pragma once

#include <vector>

namespace engine {

// The game reads keys and never typed text, so the input method's compose table (what turns a
// dead key and a letter into an accented letter) goes unused. Xlib still reads the locale's
// table, some 500 KB of text taken a character at a time, when the window's input method
// opens, and each character costs a lock once other threads run: about a tenth of a window's
// start. This points XCOMPOSEFILE at an empty table for this process, unless the player has
// chosen a table of their own. Call it before any thread starts: changing the environment is
// not safe beside another thread's getenv.
void UseEmptyComposeTable();

// This process's environment as the programs it starts should have it: without the empty table
// UseEmptyComposeTable set, so a browser the game opens keeps the player's compose keys. Ends in
// a null pointer, as exec takes it.
std::vector<char*> EnvironmentForChildren();

}  // namespace engine
