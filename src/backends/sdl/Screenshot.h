#pragma once

#include <string>

#include "backends/gles/Textures.h"

namespace backends {

// Writes RGBA rows (bottom to top, as GL reads them) to an opaque RGB PNG file.
bool WritePng(const std::string& path, const Pixels& image, std::string* error);

}  // namespace backends
