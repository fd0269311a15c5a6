/*
 * Checks that a mapped file shows exactly the bytes on disk, and that opening an empty or missing
 * file gives null.
 */
#include "backends/sdl/MappedFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "support/ScopedTempDir.h"

namespace backends {
namespace {

TEST(MappedFileTest, HoldsTheFileBytesOrNothing) {
    support::ScopedTempDir dir("mapped");
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // nullopt: no such file
    };
    // The explicit length of 17 keeps the zero byte and what follows it; a plain literal would
    // stop after the 6 letters of "glyphs".
    const Case cases[] = {{"font", std::string("glyphs\0and tables", 17)},
                          {"empty", std::string()},
                          {"missing", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = (dir.Path() / c.name).string();
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before Open looks.
        if (c.bytes) std::ofstream(path, std::ios::binary) << *c.bytes;
        std::unique_ptr<MappedFile> file = MappedFile::Open(path);
        // An empty file has nothing to map; its font then fails to open as before.
        bool expected = c.bytes && !c.bytes->empty();
        ASSERT_EQ(file != nullptr, expected);
        if (!file) continue;
        ASSERT_EQ(file->Size(), c.bytes->size());
        EXPECT_EQ(std::memcmp(file->Data(), c.bytes->data(), c.bytes->size()), 0);
    }
}

}  // namespace
}  // namespace backends
