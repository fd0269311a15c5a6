#pragma once

#include <map>
#include <string>

#include "app/Content.h"
#include "app/ContentReader.h"

namespace app {

// The largest number of objects one described tree (a template or the interface) may hold.
inline constexpr int kMaxObjectsPerTree = 10000;
// The largest distance, scale or size, in world units, a described object may use.
inline constexpr double kMaxWorldUnits = 10000;
// The largest offset, in canvas units, a described interface element may use.
inline constexpr double kMaxCanvasUnits = 100000;

// Reads one described object and its children, checking every value against its range.
// layers maps layer names to numbers. Throws ContentError naming the field.
ObjectDesc LoadObject(const ContentReader& r, const std::map<std::string, int>& layers);

}  // namespace app
