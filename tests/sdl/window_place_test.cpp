#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backends/sdl/WindowPlace.h"

namespace {

using backends::DisplayArea;
using backends::ScreenRect;
using engine::WindowPlacement;

// A laptop's 1366x768 screen with a 32-px panel at the top, and a 1920x1080 one to its right.
const DisplayArea kLaptop{{0, 0, 1366, 768}, {0, 32, 1366, 736}};
const DisplayArea kRight{{1366, 0, 1920, 1080}, {1366, 0, 1920, 1080}};

// One display of this size at the origin, all of it usable.
std::vector<DisplayArea> Screen(int width, int height) {
    return {{{0, 0, width, height}, {0, 0, width, height}}};
}

TEST(PlaceWindow, FitsRemembersAndMendsWhatNoDisplayShows) {
    const std::optional<WindowPlacement> none;
    struct Case {
        const char* what;
        std::vector<DisplayArea> displays;
        std::optional<WindowPlacement> remembered;
        ScreenRect want;
        bool noted = false;
        int width = 0, height = 0;   // asked for
        const char* noteNames = "";  // what the note says will not fit
    };
    using P = WindowPlacement;
    const Case cases[] = {
        {"first, room for 540x960", Screen(1920, 1200), none, {690, 144, 540, 960}},
        // 736 usable, less the title bar's 48: 688 high, 9:16, whole below the panel.
        {"first, 768-px screen", {kLaptop, kRight}, none, {489, 80, 387, 688}},
        {"first, narrow screen", Screen(300, 1200), none, {0, 357, 300, 533}},
        {"first, tiny screen", Screen(50, 100), none, {0, 48, 90, 160}},
        {"no display known", {}, none, {0, 48, 540, 960}},
        {"asked, centred", {kLaptop}, none, {503, 104, 360, 640}, false, 360, 640},
        // Larger than the screen, its top-left (and title bar) stays on it.
        {"asked, too large", {kLaptop}, none, {0, 80, 2000, 2000}, false, 2000, 2000},
        {"remembered", {kLaptop, kRight}, P{100, 50, 300, 533}, {100, 50, 300, 533}},
        {"remembered fullscreen", {kLaptop}, P{100, 50, 300, 533, true}, {100, 50, 300, 533}},
        {"on the second display", {kLaptop, kRight}, P{2000, 60, 540, 960}, {2000, 60, 540, 960}},
        {"asked, remembered at",
         {kLaptop},
         P{10, 50, 300, 533},
         {10, 50, 360, 640},
         false,
         360,
         640},
        // The size asked for is what must fit where the window was last.
        {"asked, too tall where it was",
         {kLaptop},
         P{10, 50, 300, 533},
         {503, 80, 360, 740},
         true,
         360,
         740,
         "at 10,50, where no connected display shows a 360x740 window whole"},
        // Centred on the primary at the remembered size.
        {"second display gone", {kLaptop}, P{2000, 60, 300, 533}, {533, 157, 300, 533}, true},
        {"partly off the screen", {kLaptop}, P{1200, 50, 300, 533}, {533, 157, 300, 533}, true},
        {"far off", {kLaptop, kRight}, P{-30000, -30000, 300, 533}, {533, 157, 300, 533}, true},
        {"larger than the screen now", {kLaptop}, P{0, 0, 1080, 1920}, {143, 80, 1080, 688}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        backends::WindowOptions options;
        options.width = c.width;
        options.height = c.height;
        options.remembered = c.remembered;
        std::string note;
        ScreenRect r = backends::PlaceWindow(options, c.displays, &note);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.width, c.want.width);
        EXPECT_EQ(r.height, c.want.height);
        EXPECT_EQ(!note.empty(), c.noted) << note;
        EXPECT_NE(note.find(c.noteNames), std::string::npos) << note;
    }
}

}  // namespace
