/*
 * Checks that a kept answer about which fonts to use survives being written as text, stops holding
 * once something it rests on changes, and decides what TextCache draws with. An answer comes from
 * a look-up on the running machine, goes through Encode and Decode, and is compared with the
 * present files and environment by StillHolds. The tests that need real fonts skip when the
 * look-up gives no answer. Each test works in a temporary folder of its own.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "backends/gles/CacheFile.h"
#include "backends/sdl/FontChoice.h"
#include "backends/sdl/TextCache.h"
#include "support/ScopedTempDir.h"

namespace {

using backends::FontChoice;
namespace fs = std::filesystem;

class FontChoiceTest : public ::testing::Test {
protected:
    static void Write(const fs::path& file, const std::string& text) {
        // The unnamed stream closes at the end of the statement, so the text is in the file before
        // the caller's next step. It makes no folders: the parent must exist.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string Read(const fs::path& file) {
        std::vector<char> bytes = backends::CacheFile::Read(file);
        return {bytes.begin(), bytes.end()};
    }

    support::ScopedTempDir temp{"rollpaint-font-choice"};
    // Initialised from temp, so temp must stay declared above it.
    const fs::path& dir = temp.Path();
};

TEST_F(FontChoiceTest, AnAnswerReadsBackWholeAndAnythingDamagedReadsAsNone) {
    std::string problem;
    std::optional<FontChoice> choice = FontChoice::LookUp(std::getenv, &problem);
    if (!choice) GTEST_SKIP() << problem;
    EXPECT_FALSE(choice->stamps.empty());
    const std::string text = choice->Encode();
    std::optional<FontChoice> back = FontChoice::Decode(text);
    ASSERT_TRUE(back);
    // Comparing the two encodings covers every field that is written out, without needing an
    // equality operator.
    EXPECT_EQ(back->Encode(), text);
    EXPECT_TRUE(back->StillHolds(std::getenv));

    // Changes the first match only. The searched text must occur: otherwise find gives npos and
    // replace throws, so a changed format shows up here instead of passing unnoticed.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string damaged = text;
        damaged.replace(damaged.find(from), from.size(), to);
        return damaged;
    };
    // The word, its space and the two characters after it, whatever they are on this machine.
    const std::string firstStamp = text.substr(text.find("stamp "), 8);
    for (const std::string& damaged :
         {std::string(), text.substr(0, text.size() - 4), text.substr(0, text.size() / 2),
          text.substr(0, text.size() - 1), replaced("choice 1", "choice 9"),
          replaced("bold ", "bolder "), replaced("face 0 /", "face x /"),
          replaced(firstStamp, "stamp 7 "), replaced("\nend\n", "\n")}) {
        EXPECT_FALSE(FontChoice::Decode(damaged)) << damaged;
    }
}

TEST_F(FontChoiceTest, AnAnswerNoLongerHoldsOnceAnythingItRestsOnChanges) {
    const fs::path file = dir / "fonts.conf";
    const fs::path later = dir / "later.conf";
    std::string home = "/home/a";
    // Knows HOME alone and reads it by reference, so a case can change the environment just by
    // assigning to home.
    FontChoice::Getenv getenv = [&](const char* name) {
        return std::string(name) == "HOME" ? home.c_str() : nullptr;
    };
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The first case is the control: without it, a StillHolds that always said no would pass. The
    // rewritten file gets a different length, so it differs even if both writes fall within one
    // tick of the file clock.
    const std::vector<Change> changes{
        {"nothing", [] {}},
        {"a file rewritten longer", [&] { Write(file, "<fontconfig> </fontconfig>"); }},
        {"a file touched",
         [&] {
             // Leaves the access time alone and sets the modification time to 1000 s after the
             // epoch; text and length stay the same.
             struct timespec times[2] = {{0, UTIME_OMIT}, {1000, 0}};
             utimensat(AT_FDCWD, file.c_str(), times, 0);
         }},
        {"a file removed", [&] { fs::remove(file); }},
        {"a missing file made", [&] { Write(later, ""); }},
        {"the environment", [&] { home = "/home/b"; }},
    };
    for (const Change& change : changes) {
        Write(file, "<fontconfig/>");
        fs::remove(later);
        home = "/home/a";
        FontChoice choice;
        choice.environment = FontChoice::EnvironmentOf(getenv);
        // Taken before the change is made. The second file does not exist at this point, so its
        // absence is part of what the answer rests on.
        choice.stamps = {FontChoice::StampOf(file.string()), FontChoice::StampOf(later.string())};
        change.make();
        EXPECT_EQ(choice.StillHolds(getenv), std::string(change.what) == "nothing") << change.what;
    }
}

// The text a kept answer draws shows which fonts were opened: a regular face kept as the bold
// font draws regular text as wide as bold.
TEST_F(FontChoiceTest, TextIsDrawnFromAKeptAnswerWhileItHoldsAndLookedUpAgainOtherwise) {
    std::string problem;
    std::optional<FontChoice> looked = FontChoice::LookUp(std::getenv, &problem);
    if (!looked) GTEST_SKIP() << problem;
    if (looked->syntheticBold) GTEST_SKIP() << "no bold font to tell the faces apart by";
    backends::TextCache plain;
    const float regular = plain.LineWidth("Уровень 12", 32, false);
    const float bold = plain.LineWidth("Уровень 12", 32, true);
    // The cases below tell the two faces apart by width alone, so the widths must differ.
    ASSERT_GT(bold, regular);

    const fs::path kept = dir / "cache" / "font-choice";
    {
        // The cache folder is not there yet, so this start finds no kept answer. It must also
        // create the folder, since Write below cannot.
        backends::TextCache first(kept.parent_path());
        EXPECT_EQ(first.LineWidth("Уровень 12", 32, false), regular);
    }
    EXPECT_EQ(Read(kept), looked->Encode()) << "the first start keeps what it looked up";

    FontChoice boldAsRegular = *looked;
    boldAsRegular.faces[0] = boldAsRegular.faces[1];
    FontChoice stale = boldAsRegular;
    // One nanosecond off in the kept stamp stands for a changed file, with nothing on disk
    // touched.
    stale.stamps.front().modifiedNs += 1;
    // Still as it was, but no font: opening it fails, so the fonts are looked up again.
    FontChoice notAFont = *looked;
    Write(dir / "not-a-font.ttf", "not a font");
    notAFont.faces[0].file = (dir / "not-a-font.ttf").string();
    notAFont.stamps.push_back(FontChoice::StampOf(notAFont.faces[0].file));
    struct Case {
        const char* what;
        std::string file;
        float regularWidth;
    };
    for (const Case& c :
         {Case{"holds", boldAsRegular.Encode(), bold}, Case{"stale", stale.Encode(), regular},
          Case{"damaged", boldAsRegular.Encode().substr(0, 40), regular},
          Case{"not a font", notAFont.Encode(), regular}}) {
        Write(kept, c.file);
        backends::TextCache text(kept.parent_path());
        text.Prefetch();
        EXPECT_EQ(text.LineWidth("Уровень 12", 32, false), c.regularWidth) << c.what;
        // The answer that holds is left out: its file keeps the swapped face and so differs from
        // the looked-up one.
        if (c.regularWidth == regular) {
            EXPECT_EQ(Read(kept), looked->Encode()) << c.what << ": kept again as looked up";
        }
    }
}

}  // namespace
