#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "app/Content.h"
#include "app/ContentReader.h"

namespace app {

// JSON nested deeper than this many objects and lists is refused before it is walked.
inline constexpr int kMaxContentNesting = 64;

// Reads assetDir/scene.json and every sound it names, and checks the whole: types, ranges, the
// templates, the layers and every role. Throws ContentError naming the file, the field and the
// problem; no other exception leaves it.
Content LoadContent(const std::filesystem::path& assetDir);

// The same from the file's text; file names it in messages, sounds are read from assetDir.
Content LoadContentText(std::string_view text, const std::string& file,
                        const std::filesystem::path& assetDir);

}  // namespace app
