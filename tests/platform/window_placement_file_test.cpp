#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>

#include "platform/desktop/WindowPlacementFile.h"
#include "support/FileBytes.h"
#include "support/ScopedTempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// What a file's text reads as: the placement, or the start of the reason it is refused.
TEST(WindowPlacementFile, TextReadsAsAPlacementOrAReason) {
    struct Case {
        const char* text;
        std::optional<WindowPlacement> placement;
        const char* problem;
    };
    const Case cases[] = {
        {"x=10\ny=20\nwidth=540\nheight=960\nfullscreen=0\n", WindowPlacement{10, 20, 540, 960},
         ""},
        {"# a comment\n\n  height = 640 \r\nwidth=360\nfullscreen=1\ny=-5\nx=-1920\nscale=2\n",
         WindowPlacement{-1920, -5, 360, 640, true}, ""},
        {"x=0\ny=0\nwidth=100\nheight=16384\nfullscreen=0", WindowPlacement{0, 0, 100, 16384}, ""},
        {"", std::nullopt, "no x"},
        {"x=1\ny=2\nwidth=300\nfullscreen=0\n", std::nullopt, "no height"},
        {"x=1\ny=2\nwidth=-5\nheight=960\nfullscreen=0\n", std::nullopt,
         "width must be a whole number from 100 to 16384, not '-5'"},
        {"x=1\ny=2\nwidth=99\nheight=960\nfullscreen=0\n", std::nullopt, "width must be"},
        {"x=1\ny=2\nwidth=540\nheight=99999999999\nfullscreen=0\n", std::nullopt, "height must be"},
        {"x=1\ny=2\nwidth=540\nheight=nan\nfullscreen=0\n", std::nullopt, "height must be"},
        {"x=1\ny=2\nwidth=540.5\nheight=960\nfullscreen=0\n", std::nullopt, "width must be"},
        {"x=40000\ny=2\nwidth=540\nheight=960\nfullscreen=0\n", std::nullopt,
         "x must be a whole number from -32767 to 32767"},
        {"x=1\ny=\nwidth=540\nheight=960\nfullscreen=0\n", std::nullopt, "y must be"},
        {"x=1\ny=2\nwidth=540\nheight=960\nfullscreen=yes\n", std::nullopt,
         "fullscreen must be a whole number from 0 to 1"},
        {"x=1\ny=2\nwidth 540\nheight=960\nfullscreen=0\n", std::nullopt,
         "line 3 is not key=value"},
        {"\x89PNG\r\n\x1a\n\0\0\0", std::nullopt, "line 1 is not key=value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        EXPECT_EQ(ParseWindowPlacement(c.text, &problem), c.placement);
        EXPECT_TRUE(problem.starts_with(c.problem)) << problem;
    }
}

// Written, then read back the same; a missing file is a first run, not a fault; a damaged or
// oversized one names itself and why; a folder that cannot be made fails the write cleanly.
TEST(WindowPlacementFile, WritesWholeAndReadsBack) {
    const support::ScopedTempDir temp("rollpaint-window");
    const fs::path file = temp.Path() / "config" / "rollpaint" / "window.conf";
    const WindowPlacement placed{-300, 45, 720, 1280, true};
    std::string problem = "stale";
    EXPECT_FALSE(ReadWindowPlacement(file, &problem));
    EXPECT_EQ(problem, "");

    ASSERT_TRUE(WriteWindowPlacement(file, placed, &problem)) << problem;
    EXPECT_EQ(ReadWindowPlacement(file, &problem), placed);
    EXPECT_EQ(problem, "");
    // Written again over the first, through a file of its own that is renamed into place.
    const WindowPlacement moved{10, 20, 360, 640, false};
    ASSERT_TRUE(WriteWindowPlacement(file, moved, &problem)) << problem;
    EXPECT_EQ(ReadWindowPlacement(file, &problem), moved);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1);

    WriteBytes(file, "width=12\n");
    EXPECT_FALSE(ReadWindowPlacement(file, &problem));
    EXPECT_EQ(problem,
              file.string() + ": width must be a whole number from 100 to 16384, not '12'");
    WriteBytes(file, std::string(5000, '#'));
    EXPECT_FALSE(ReadWindowPlacement(file, &problem));
    EXPECT_EQ(problem, file.string() + ": is too large");

    // A file where the folder should be: nothing can be written under it.
    const fs::path blocked = temp.Path() / "blocked";
    WriteBytes(blocked, "");
    EXPECT_FALSE(WriteWindowPlacement(blocked / "rollpaint" / "window.conf", moved, &problem));
    EXPECT_NE(problem.find(blocked.string()), std::string::npos) << problem;
}

}  // namespace
}  // namespace engine
