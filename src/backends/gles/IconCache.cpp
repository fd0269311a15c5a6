#include "backends/gles/IconCache.h"

#include <cstring>
#include <string>

#include "backends/gles/CacheFile.h"
#include "backends/gles/Textures.h"

#ifdef __ELF__
#include <elf.h>
#include <link.h>
#endif

namespace backends {
namespace {

constexpr char kMagic[4] = {'R', 'P', 'I', 'C'};
// Magic, key, cells' length, checksum.
constexpr std::size_t kHeader = sizeof kMagic + 3 * sizeof(std::uint64_t);

#ifdef __ELF__
struct BuildIdSearch {
    std::uintptr_t address = 0;
    std::string id;
};

bool Holds(const dl_phdr_info& object, std::uintptr_t address) {
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object.dlpi_phdr[i];
        std::uintptr_t start = object.dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD && address >= start && address - start < segment.p_memsz)
            return true;
    }
    return false;
}

std::string BuildIdNote(const dl_phdr_info& object) {
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object.dlpi_phdr[i];
        if (segment.p_type != PT_NOTE) continue;
        // Names and descriptions are padded to the segment's alignment, 4 or 8.
        const std::size_t align = segment.p_align == 8 ? 8 : 4;
        auto pad = [align](std::size_t n) { return (n + align - 1) / align * align; };
        const auto* notes = reinterpret_cast<const char*>(object.dlpi_addr + segment.p_vaddr);
        std::size_t at = 0;
        while (at + sizeof(ElfW(Nhdr)) <= segment.p_memsz) {
            ElfW(Nhdr) note;
            std::memcpy(&note, notes + at, sizeof note);
            const char* name = notes + at + sizeof note;
            const char* description = name + pad(note.n_namesz);
            at += sizeof note + pad(note.n_namesz) + pad(note.n_descsz);
            if (at > segment.p_memsz) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(name, "GNU", 4) == 0)
                return std::string(description, note.n_descsz);
        }
    }
    return {};
}

// The build id of the loaded binary that holds this address, or empty.
std::string BuildIdOf(std::uintptr_t address) {
    BuildIdSearch search{address, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* object, std::size_t, void* data) {
            auto* s = static_cast<BuildIdSearch*>(data);
            if (!Holds(*object, s->address)) return 0;
            s->id = BuildIdNote(*object);
            return 1;
        },
        &search);
    return search.id;
}
#else
std::string BuildIdOf(std::uintptr_t) { return {}; }
#endif

}  // namespace

std::optional<std::uint64_t> IconCache::Key(int cellSize) {
    std::string id = BuildIdOf(reinterpret_cast<std::uintptr_t>(&DrawIconCells));
    if (id.empty()) return std::nullopt;
    std::uint64_t key = CacheFile::Hash(CacheFile::kHashStart, id.data(), id.size());
    return CacheFile::Hash(key, &cellSize, sizeof cellSize);
}

std::vector<char> IconCache::Encode(std::uint64_t key, std::span<const std::uint8_t> cells) {
    std::uint64_t header[3] = {key, cells.size(),
                               CacheFile::Hash(CacheFile::kHashStart, cells.data(), cells.size())};
    std::vector<char> file(kHeader + cells.size());
    std::memcpy(file.data(), kMagic, sizeof kMagic);
    std::memcpy(file.data() + sizeof kMagic, header, sizeof header);
    std::memcpy(file.data() + kHeader, cells.data(), cells.size());
    return file;
}

std::optional<std::vector<std::uint8_t>> IconCache::Decode(std::span<const char> file,
                                                           std::uint64_t key) {
    std::uint64_t header[3];
    if (file.size() < kHeader || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    std::memcpy(header, file.data() + sizeof kMagic, sizeof header);
    const char* cells = file.data() + kHeader;
    if (header[0] != key || header[1] != file.size() - kHeader ||
        header[2] != CacheFile::Hash(CacheFile::kHashStart, cells, header[1]))
        return std::nullopt;
    // A copy between byte types of different names would go byte by byte.
    std::vector<std::uint8_t> kept(header[1]);
    std::memcpy(kept.data(), cells, kept.size());
    return kept;
}

std::vector<std::uint8_t> IconCache::Cells(int cellSize) const {
    std::optional<std::uint64_t> key = dir_.empty() ? std::nullopt : Key(cellSize);
    if (!key) return DrawIconCells(cellSize);
    const std::size_t size = static_cast<std::size_t>(kIconSlots) * cellSize * cellSize;
    std::optional<std::vector<std::uint8_t>> kept = Decode(CacheFile::Read(File()), *key);
    if (kept && kept->size() == size) return std::move(*kept);
    std::vector<std::uint8_t> cells = DrawIconCells(cellSize);
    std::vector<char> file = Encode(*key, cells);
    CacheFile::Write(File(), file);
    return cells;
}

}  // namespace backends
