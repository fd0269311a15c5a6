/*
 * Checks that rendered text images and line measurements survive on disk from one run to the next,
 * and that damaged or foreign data reads as absent. A run is played by building one KeptTexts or
 * TextCache, storing through it, then building another on the same folder and reading back. An
 * image's file is there as soon as the image is kept, while measurements are followed by Save
 * before a new object looks for them. The encoded form is also tested alone, by damaging bytes
 * between Encode and Decode.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backends/gles/CacheFile.h"
#include "backends/sdl/KeptTexts.h"
#include "backends/sdl/TextCache.h"
#include "support/ScopedTempDir.h"

namespace {

using backends::CacheFile;
using backends::KeptTexts;
using backends::TextImage;
namespace fs = std::filesystem;

// Coverage is one byte per pixel counting up from first, so a shifted or cut image shows up in a
// comparison: Image(3, 2, 10) holds 10 to 15.
TextImage Image(int width, int height, std::uint8_t first) {
    TextImage image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i)
        image.coverage.push_back(static_cast<std::uint8_t>(first + i));
    return image;
}

class KeptTextsTest : public testing::Test {
protected:
    // Sets the checksum to match a body changed on purpose.
    static void Reseal(std::vector<char>& file) {
        // The body starts at byte 28, after 4 bytes and three 64-bit fields; the checksum is the
        // last of these, at bytes 20 to 27, and covers just what follows it.
        constexpr std::size_t kBody = 4 + 3 * sizeof(std::uint64_t);
        std::uint64_t sum =
            CacheFile::Hash(CacheFile::kHashStart, file.data() + kBody, file.size() - kBody);
        std::memcpy(file.data() + kBody - sizeof sum, &sum, sizeof sum);
    }

    support::ScopedTempDir temp{"rollpaint-kept-texts"};
    // Not there yet: keeping makes it.
    const fs::path root = temp.Path() / "texts";
};

TEST_F(KeptTextsTest, WhatIsKeptReadsBackUnderTheSameChoiceOnly) {
    {
        // The block ends this object's life before the next one opens the folder, so what is read
        // back comes from disk.
        KeptTexts kept(root, "choice A");
        ASSERT_TRUE(kept.Keeps()) << "the test binary carries no build id";
        EXPECT_TRUE(kept.Empty());
        kept.KeepMeasure("w32r|Level", 71);
        kept.KeepImage("i32r1|Level", Image(3, 2, 10));
        kept.Save();
    }
    KeptTexts again(root, "choice A");
    EXPECT_FALSE(again.Empty());
    EXPECT_EQ(again.Measure("w32r|Level"), 71.0f);
    EXPECT_EQ(again.Measure("w32b|Level"), std::nullopt);
    std::unique_ptr<TextImage> image = again.Image("i32r1|Level");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->coverage, Image(3, 2, 10).coverage);
    EXPECT_EQ(again.Image("i32b1|Level"), nullptr);

    // Other fonts keep apart, and the first write under them clears the old choice's files.
    KeptTexts other(root, "choice B");
    EXPECT_NE(other.Folder(), again.Folder());
    EXPECT_TRUE(other.Empty());
    EXPECT_EQ(other.Image("i32r1|Level"), nullptr);
    // Saving under choice B is what deletes A's folder; building the object and reading through it
    // left that folder alone.
    other.KeepMeasure("w32r|Level", 70);
    other.Save();
    EXPECT_FALSE(fs::exists(again.Folder()));
    EXPECT_TRUE(KeptTexts(root, "choice A").Empty());

    // With an empty root nothing is kept: KeepImage is accepted but has no effect, and reads find
    // nothing.
    KeptTexts nowhere({}, "choice A");
    EXPECT_FALSE(nowhere.Keeps());
    nowhere.KeepImage("i32r1|Level", Image(3, 2, 10));
    EXPECT_EQ(nowhere.Image("i32r1|Level"), nullptr);
}

TEST_F(KeptTextsTest, AFileNotWholeOrOfAnotherKeyReadsAsNothing) {
    // The middle record has an empty key and no data, so zero lengths must survive the round trip
    // too.
    const std::vector<KeptTexts::Record> records = {{"a", {'1', '2'}}, {"", {}}, {"bb", {'3'}}};
    const std::vector<char> good = KeptTexts::Encode(5, records);
    EXPECT_EQ(KeptTexts::Decode(good, 5), records);
    using Damage = std::function<void(std::vector<char>&)>;
    const std::pair<const char*, Damage> cases[] = {
        {"empty", [](std::vector<char>& f) { f.clear(); }},
        {"cut short", [](std::vector<char>& f) { f.pop_back(); }},
        {"one byte more", [](std::vector<char>& f) { f.push_back(0); }},
        {"a byte changed", [](std::vector<char>& f) { f[f.size() - 3] ^= 1; }},
        {"another magic", [](std::vector<char>& f) { f[0] = 'X'; }},
    };
    for (const auto& [what, damage] : cases) {
        // Damage goes to a fresh copy, so no case inherits the harm done by the one before.
        std::vector<char> file = good;
        damage(file);
        EXPECT_EQ(KeptTexts::Decode(file, 5), std::nullopt) << what;
    }
    EXPECT_EQ(KeptTexts::Decode(good, 6), std::nullopt) << "another key";

    // A record whose length runs past the body, under a checksum that matches.
    std::vector<char> overlong = good;
    // The last record has one byte of data, so a claimed length of 9 reaches beyond the file.
    overlong[overlong.size() - 5] = 9;  // the last record's data length
    // Without a matching checksum Decode would refuse the file for that reason, and the length
    // check would go untested.
    Reseal(overlong);
    EXPECT_EQ(KeptTexts::Decode(overlong, 5), std::nullopt) << "lengths past the end";
}

TEST_F(KeptTextsTest, ADamagedImageIsDrawnAgainAndTooManyFilesOrMeasurementsAreThinned) {
    KeptTexts kept(root, "choice A");
    kept.KeepImage("i32r1|Level", Image(3, 2, 10));
    // No Save has run, so the single file shows that KeepImage writes by itself; its path is then
    // used to plant bad contents.
    ASSERT_EQ(std::distance(fs::directory_iterator(kept.Folder()), fs::directory_iterator()), 1);
    const fs::path file = fs::directory_iterator(kept.Folder())->path();
    std::vector<char> bytes = CacheFile::Read(file);
    bytes.back() ^= 1;
    CacheFile::Write(file, bytes);
    EXPECT_EQ(kept.Image("i32r1|Level"), nullptr);

    // An image whose size and pixels disagree is no image either.
    KeptTexts::Record wrongSize{"i32r1|Level", {}};
    // The size claims 4 x 4, or 16 pixels, but only 6 bytes follow it. Key, record name and
    // checksum are all valid, which leaves the size check as the one that must refuse it.
    const std::int32_t size[2] = {4, 4};
    wrongSize.data.assign(reinterpret_cast<const char*>(size),
                          reinterpret_cast<const char*>(size) + sizeof size);
    wrongSize.data.resize(wrongSize.data.size() + 6);
    CacheFile::Write(file, KeptTexts::Encode(kept.Key(), {&wrongSize, 1}));
    EXPECT_EQ(kept.Image("i32r1|Level"), nullptr);
    // Keeping the image again must replace the bad file rather than leave it in the way.
    kept.KeepImage("i32r1|Level", Image(3, 2, 10));
    EXPECT_NE(kept.Image("i32r1|Level"), nullptr);

    // A start that finds the cap reached keeps the newer half.
    for (std::size_t i = 0; i < KeptTexts::kMaxImages; ++i)
        kept.KeepImage("i32r1|" + std::to_string(i), Image(1, 1, 0));
    // The loop added kMaxImages names to the Level image already there, so this start finds the
    // cap reached.
    KeptTexts later(root, "choice A");
    later.KeepImage("i32r1|newest", Image(1, 1, 0));
    const auto left =
        std::distance(fs::directory_iterator(later.Folder()), fs::directory_iterator());
    // The extra one is the newest image, written after the thinning.
    EXPECT_EQ(static_cast<std::size_t>(left), KeptTexts::kMaxImages / 2 + 1);
    EXPECT_NE(later.Image("i32r1|newest"), nullptr);

    // Past the cap, a save keeps only the measurements its run read or made.
    for (std::size_t i = 0; i <= KeptTexts::kMaxMeasures; ++i)
        later.KeepMeasure("w32r|" + std::to_string(i), 1);
    later.Save();
    // The loop made kMaxMeasures + 1 measurements in one run, and a run's own are saved even past
    // the cap.
    KeptTexts next(root, "choice A");
    // This read does more than check: it marks entry 7 as used by this run, which is why it
    // outlives the next save while entry 8 does not.
    EXPECT_EQ(next.Measure("w32r|7"), 1.0f);
    next.KeepMeasure("w32r|new", 2);
    next.Save();
    KeptTexts last(root, "choice A");
    EXPECT_EQ(last.Measure("w32r|7"), 1.0f);
    EXPECT_EQ(last.Measure("w32r|new"), 2.0f);
    EXPECT_EQ(last.Measure("w32r|8"), std::nullopt);
}

// A later start with the same fonts draws and measures what an earlier one kept, to the byte,
// without opening a font; a text never seen opens them.
TEST(TextCacheKept, ALaterStartDrawsKeptTextsWithoutOpeningFonts) {
    support::ScopedTempDir temp{"rollpaint-text-cache"};
    engine::TextRun run;
    run.text = "Уровень 12\nLevel 12";
    run.pixelSize = 32;
    run.bold = true;
    std::vector<std::uint8_t> drawn;
    float width = 0, height = 0;
    {
        // Nothing here asks for a save, so whatever the later cache finds must have been written
        // by the time this block ends.
        backends::TextCache first(temp.Path());
        backends::TextImage* image = first.Get(run);
        ASSERT_NE(image, nullptr) << "no font found";
        drawn = image->coverage;
        width = first.LineWidth("Уровень 12", 32, true);
        height = first.LineHeight(32, true);
        EXPECT_TRUE(first.FontsOpened());
    }
    backends::TextCache later(temp.Path());
    // Prefetch is covered by the FontsOpened check below as well: it must not open a font either.
    later.Prefetch();
    backends::TextImage* image = later.Get(run);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->coverage, drawn);
    EXPECT_EQ(later.LineWidth("Уровень 12", 32, true), width);
    EXPECT_EQ(later.LineHeight(32, true), height);
    EXPECT_FALSE(later.FontsOpened());

    EXPECT_GT(later.LineWidth("Уровень 13", 32, true), 0);
    EXPECT_TRUE(later.FontsOpened());
}

}  // namespace
