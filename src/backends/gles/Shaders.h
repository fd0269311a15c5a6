#pragma once

#include <string>

namespace backends {

// What a program draws: the general program takes it as a uniform, the draw-kind programs have
// it built in.
enum Mode : int { kWalls = 0, kTiles = 1, kBalls = 2, kPillars = 3, kSprites = 4, kUi = 5 };

// The GLSL ES 3.00 source of one stage. mode < 0 builds the general program, which draws
// everything and takes its mode as a uniform; shapeKind 0 or 1 builds in that the program's
// particles and UI quads are all shapes or all glyphs (-1: each instance says).
std::string ShaderSource(bool fragment, int mode, int shapeKind);

}  // namespace backends
