#pragma once

#include <filesystem>

namespace icons {

// Draws the icon at pixels x pixels and writes it as an RGBA PNG; false (and a message on
// stderr) when the file cannot be written.
bool WritePng(int pixels, const std::filesystem::path& file);

}  // namespace icons
