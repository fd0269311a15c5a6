#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "engine/services/Log.h"
#include "platform/desktop/SqlitePrefs.h"
#include "support/FileBytes.h"
#include "support/ScopedTempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr int kShards = 4;
constexpr std::int32_t kStoredLevel = 4;
// The values live in the second page (the first holds the header and the schema): only damage
// there may cost the level.
constexpr std::size_t kPageSize = 4096;
constexpr std::size_t kTablePage = 1;

bool AnyStartingWith(const fs::path& directory, const std::string& prefix) {
    for (const auto& entry : fs::directory_iterator(directory)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// The save a player has after a few levels, with its settings, as the game writes it.
std::string RealSave(const fs::path& directory, std::int32_t lastLevel) {
    {
        auto store = SqlitePrefs::Open(directory, nullptr);
        if (!store) return {};
        store->SetInt("Level", 0);
        store->SetText("Language", "rus");
        for (std::int32_t level = 1; level < kStoredLevel; ++level) store->SetInt("Level", level);
        store->SetInt("Level", lastLevel);
        store->SetInt("Sound", 1);
        store->SetInt("Vibration", 0);
        store->SetFloat("Volume", 0.75f);
    }
    return ReadBytes(directory / "save.db");
}

// Each start opens and checks a store, thousands of times: on a memory file system the syncs cost
// nothing, and durability is not what this checks.
fs::path ScratchRoot() {
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path();
}

// A shard of the byte positions, and the pattern each byte is XORed with.
class SaveDamageTest : public ::testing::TestWithParam<std::tuple<int, unsigned>> {
protected:
    void SetUp() override { Log::Clear(); }
    void TearDown() override { Log::Clear(); }

    support::ScopedTempDir temp_{"rollpaint-damage", ScratchRoot()};
    const fs::path dir_ = temp_.Path();
};

TEST_P(SaveDamageTest, EveryFlippedByteReadsTheLevelOrSalvagesItAndTheNextStartIsClean) {
    const auto [shard, mask] = GetParam();
    const std::string original = RealSave(dir_ / "original", kStoredLevel);
    ASSERT_FALSE(original.empty());
    ASSERT_FALSE(fs::exists(dir_ / "original" / "save.db-wal")) << "closed cleanly";
    // Where the level's own bytes are: the one damage no check can see, as the file holds no
    // checksums; the game then plays on another valid level.
    const std::string other = RealSave(dir_ / "other", kStoredLevel + 1);
    ASSERT_EQ(other.size(), original.size());
    std::set<std::size_t> valueBytes;
    for (std::size_t offset = 0; offset < original.size(); ++offset) {
        if (original[offset] != other[offset]) valueBytes.insert(offset);
    }
    ASSERT_EQ(valueBytes.size(), 1u);

    std::map<std::string, int> outcomes;
    for (std::size_t offset = shard; offset < original.size(); offset += kShards) {
        SCOPED_TRACE("byte " + std::to_string(offset));
        const fs::path dir = dir_ / "trial";
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string bytes = original;
        bytes[offset] = static_cast<char>(bytes[offset] ^ mask);
        WriteBytes(dir / "save.db", bytes);
        Log::Clear();

        std::string error;
        auto store = SqlitePrefs::Open(dir, &error);
        ASSERT_NE(store, nullptr) << error;
        const std::optional<std::int32_t> level = store->GetInt("Level");
        const bool movedAside = AnyStartingWith(dir, "save.db.corrupt-");
        const std::size_t errors = Log::Errors().size();
        const char* outcome = nullptr;
        if (level == kStoredLevel && !movedAside && errors == 0) {
            outcome = "read intact";
        } else if (level == kStoredLevel && movedAside && errors == 1) {
            outcome = "salvaged";
        } else if (!level && movedAside && errors == 1 && offset / kPageSize == kTablePage) {
            outcome = "defaults, file kept aside";
        } else if (level && valueBytes.count(offset) && !movedAside && errors == 0) {
            outcome = "the level's own byte, read as another level";
        } else {
            ADD_FAILURE() << "level " << (level ? std::to_string(*level) : "absent") << ", "
                          << (movedAside ? "moved aside" : "left in place") << ", " << errors
                          << " error lines" << (errors ? ": " + Log::Errors()[0] : "");
            continue;
        }
        ++outcomes[outcome];
        store->SetInt("Level", kStoredLevel + 1);
        store.reset();

        Log::Clear();
        store = SqlitePrefs::Open(dir, &error);
        ASSERT_NE(store, nullptr) << error;
        EXPECT_EQ(store->GetInt("Level"), kStoredLevel + 1) << outcome;
        EXPECT_TRUE(Log::Errors().empty()) << outcome << ", then " << Log::Errors()[0];
    }
    for (const auto& [outcome, count] : outcomes) {
        std::printf("bytes %d, %d, ... of %zu XOR 0x%02x: %d %s\n", shard, shard + kShards,
                    original.size(), mask, count, outcome.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, SaveDamageTest,
                         ::testing::Combine(::testing::Range(0, kShards),
                                            ::testing::Values(0xffu, 0x01u)));

}  // namespace
}  // namespace engine
