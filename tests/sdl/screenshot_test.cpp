/*
 * Writes a tiny frame as a PNG and reads it back to check row order and channels, then checks that
 * a bad path and an empty frame are refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ReadPng.h"
#include "backends/sdl/Screenshot.h"

namespace {

using backends::Pixels;

TEST(Screenshot, WritesTopRowFirstAndDropsAlpha) {
    // GL rows run bottom to top: the first row here is the bottom of the picture.
    Pixels frame{2, 2, 4, {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 255, 100, 110, 120, 255}};
    std::string path =
        (std::filesystem::temp_directory_path() / "rollpaint_shot_test.png").string();
    std::string error;
    ASSERT_TRUE(backends::WritePng(path, frame, &error)) << error;
    Pixels read = testing_png::ReadPng(path);
    std::filesystem::remove(path);
    ASSERT_EQ(read.width, 2);
    ASSERT_EQ(read.height, 2);
    ASSERT_EQ(read.channels, 3);
    EXPECT_EQ(read.data,
              (std::vector<std::uint8_t>{70, 80, 90, 100, 110, 120, 10, 20, 30, 40, 50, 60}));
    EXPECT_FALSE(backends::WritePng("/nonexistent-dir/x.png", frame, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(backends::WritePng(path, Pixels{}, &error));
}

}  // namespace
