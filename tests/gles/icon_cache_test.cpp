/*
 * Checks the file cache of drawn icon cells: a whole file under the right key is taken as it
 * stands, while anything else is drawn again and written over. The tests compare what Cells
 * returns with a drawing made directly, and go around the cache with CacheFile, Encode and Decode
 * to plant files or see what was kept. GoogleTest builds a new fixture for each test, so the
 * reference drawing and the cache are set up afresh every time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backends/gles/CacheFile.h"
#include "backends/gles/IconCache.h"
#include "backends/gles/Textures.h"
#include "support/ScopedTempDir.h"

namespace {

using backends::CacheFile;
using backends::IconCache;

// Small cells keep the drawing quick; the size makes no difference to what is kept.
constexpr int kCell = 24;

class IconCacheTest : public testing::Test {
protected:
    // Declared before the cache, whose path is built from it.
    support::ScopedTempDir temp{"rollpaint-icon-cache"};
    // Not there yet: the cache makes its folder.
    const IconCache cache{temp.Path() / "shaders"};
    const std::vector<std::uint8_t> drawn = backends::DrawIconCells(kCell);

    // Reads the file without going through Cells. A file that Decode refuses comes back as an
    // empty vector, which cannot equal the drawn cells. Key must hold a value here, as it is
    // dereferenced unchecked.
    std::vector<std::uint8_t> Kept() const {
        auto kept = IconCache::Decode(CacheFile::Read(cache.File()), *IconCache::Key(kCell));
        return kept ? *kept : std::vector<std::uint8_t>{};
    }
};

TEST_F(IconCacheTest, KeyNamesTheBuiltCodeAndTheCellSize) {
    ASSERT_TRUE(IconCache::Key(kCell)) << "the test binary carries no build id";
    EXPECT_EQ(IconCache::Key(kCell), IconCache::Key(kCell));
    EXPECT_NE(IconCache::Key(kCell), IconCache::Key(kCell * 2));
}

TEST_F(IconCacheTest, KeepsTheDrawnCellsAndReadsThemBack) {
    EXPECT_EQ(cache.Cells(kCell), drawn);
    EXPECT_EQ(Kept(), drawn);
    EXPECT_EQ(cache.Cells(kCell), drawn);

    // What a later start takes is the file's, not drawn again.
    std::vector<std::uint8_t> other(drawn.size(), 7);
    // The planted cells are all 7 but have the right size and key, so getting them back shows that
    // the file was read.
    std::vector<char> file = IconCache::Encode(*IconCache::Key(kCell), other);
    CacheFile::Write(cache.File(), file);
    EXPECT_EQ(cache.Cells(kCell), other);

    // With an empty path there is no file to use, and the cells are still drawn.
    EXPECT_EQ(IconCache({}).Cells(kCell), drawn);
}

TEST_F(IconCacheTest, DrawsAgainAndRewritesAnyFileNotWhole) {
    const std::uint64_t key = *IconCache::Key(kCell);
    const std::vector<char> good = IconCache::Encode(key, drawn);
    using Damage = std::function<void(std::vector<char>&)>;
    // Each entry spoils a fresh copy of a good file in one way. The header's length is worked out
    // as the whole file less the cells, so the test need not know the layout.
    const std::pair<const char*, Damage> cases[] = {
        {"empty", [](std::vector<char>& f) { f.clear(); }},
        {"header only", [&](std::vector<char>& f) { f.resize(good.size() - drawn.size()); }},
        {"one byte short", [](std::vector<char>& f) { f.pop_back(); }},
        {"one byte long", [](std::vector<char>& f) { f.push_back(0); }},
        {"a cell byte changed", [](std::vector<char>& f) { f[f.size() / 2] ^= 1; }},
        {"another magic", [](std::vector<char>& f) { f[0] = 'X'; }},
        {"another key", [&](std::vector<char>& f) { f = IconCache::Encode(key + 1, drawn); }},
        {"cells of another size",
         [&](std::vector<char>& f) {
             // This file has the right key and is consistent in itself; only the number of cells
             // gives it away.
             std::vector<std::uint8_t> half(drawn.begin(), drawn.begin() + drawn.size() / 2);
             f = IconCache::Encode(key, half);
         }},
    };
    for (const auto& [name, damage] : cases) {
        std::vector<char> file = good;
        damage(file);
        CacheFile::Write(cache.File(), file);
        EXPECT_EQ(cache.Cells(kCell), drawn) << name;
        // The right cells alone are not enough: the bad file must have been replaced too.
        EXPECT_EQ(Kept(), drawn) << name;
    }

    // Nowhere to write: still drawn.
    std::filesystem::remove(cache.File());
    // A folder standing at the file's own path keeps the cache from opening a file there to write.
    std::filesystem::create_directories(cache.File());
    EXPECT_EQ(cache.Cells(kCell), drawn);
}

}  // namespace
