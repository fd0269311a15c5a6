#pragma once

#include <filesystem>

namespace icons {

// Writes the icon as a scalable SVG drawn on the 512-pixel layout; false (and a message on
// stderr) when the file cannot be written.
bool WriteSvg(const std::filesystem::path& file);

}  // namespace icons
