#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace backends {

// The icon atlas's cells (DrawIconCells) kept on disk, so a later start reads them instead of
// drawing them. The file holds a key of the drawing code and the cell size, the cells' length
// and a checksum of them; a file that is missing, damaged or of another key is passed over, the
// cells are drawn, and the file is written again.
//
// The key is the build id the linker gives the binary that holds the drawing code, so any change
// to that code, or to how it was compiled, names a new file without anyone bumping a number.
// Where the binary carries no build id (the browser build), nothing is kept.
class IconCache {
public:
    // dir empty: nothing is kept.
    explicit IconCache(std::filesystem::path dir) : dir_(std::move(dir)) {}

    // Every icon slot's cell of this size, read when kept under the current key, else drawn.
    std::vector<std::uint8_t> Cells(int cellSize) const;
    std::filesystem::path File() const { return dir_ / "icons.bin"; }

    // Names the drawing code and the cell size; nullopt when the binary has no build id.
    static std::optional<std::uint64_t> Key(int cellSize);
    // The file format on its own: Decode gives the cells only from a whole file of this key.
    static std::vector<char> Encode(std::uint64_t key, std::span<const std::uint8_t> cells);
    static std::optional<std::vector<std::uint8_t>> Decode(std::span<const char> file,
                                                           std::uint64_t key);

private:
    std::filesystem::path dir_;
};

}  // namespace backends
