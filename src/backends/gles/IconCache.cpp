/*
 * Hands out the icon cells from one file on disk, or draws them. Cells gets the current key from
 * Key and passes the file's bytes through Decode; when that gives nothing usable it calls
 * DrawIconCells and stores the result through Encode. The file has the same name for any cell
 * size, so asking for another size replaces what was kept.
 */
#include "backends/gles/IconCache.h"

#include <cstring>
#include <string>

#include "backends/gles/BuildId.h"
#include "backends/gles/CacheFile.h"
#include "backends/gles/Textures.h"

namespace backends {
namespace {

constexpr CacheFile::Kind kKind = {'R', 'P', 'I', 'C'};

}  // namespace

std::optional<std::uint64_t> IconCache::Key(int cellSize) {
    std::string id = BuildIdOf(reinterpret_cast<std::uintptr_t>(&DrawIconCells));
    if (id.empty()) return std::nullopt;
    // The id's hash is the start value for the cell size's hash, so both go into the key.
    std::uint64_t key = CacheFile::Hash(CacheFile::kHashStart, id.data(), id.size());
    return CacheFile::Hash(key, &cellSize, sizeof cellSize);
}

std::vector<char> IconCache::Encode(std::uint64_t key, std::span<const std::uint8_t> cells) {
    return CacheFile::Seal(kKind, key, {reinterpret_cast<const char*>(cells.data()), cells.size()});
}

std::optional<std::vector<std::uint8_t>> IconCache::Decode(std::span<const char> file,
                                                           std::uint64_t key) {
    std::optional<std::span<const char>> cells = CacheFile::Unseal(file, kKind, key);
    if (!cells) return std::nullopt;
    // A copy between byte types of different names would go byte by byte.
    std::vector<std::uint8_t> kept(cells->size());
    // data() of an empty vector may be null, which memcpy must not be given even for zero bytes.
    if (!kept.empty()) std::memcpy(kept.data(), cells->data(), kept.size());
    return kept;
}

std::vector<std::uint8_t> IconCache::Cells(int cellSize) const {
    std::optional<std::uint64_t> key = dir_.empty() ? std::nullopt : Key(cellSize);
    if (!key) return DrawIconCells(cellSize);
    // The cast comes first so the whole product is computed as size_t and does not overflow int.
    const std::size_t size = static_cast<std::size_t>(kIconSlots) * cellSize * cellSize;
    std::optional<std::vector<std::uint8_t>> kept = Decode(CacheFile::Read(File()), *key);
    // Decode accepts cells of any length under a matching key, so the length is checked here.
    if (kept && kept->size() == size) return std::move(*kept);
    std::vector<std::uint8_t> cells = DrawIconCells(cellSize);
    std::vector<char> file = Encode(*key, cells);
    CacheFile::Write(File(), file);
    return cells;
}

}  // namespace backends
