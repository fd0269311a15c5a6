/*
 * Finds the build id by walking the loaded ELF objects' program headers. BuildIdOf hands
 * dl_iterate_phdr a BuildIdSearch, which carries the address in and the id out; Holds picks the
 * object and BuildIdNote reads its notes. The id is raw bytes, not hex text.
 */
#include "backends/gles/BuildId.h"

#include <cstring>

#ifdef __ELF__
#include <elf.h>
#include <link.h>
#endif

namespace backends {

#ifdef __ELF__
namespace {

struct BuildIdSearch {
    std::uintptr_t address = 0;
    std::string id;
};

bool Holds(const dl_phdr_info& object, std::uintptr_t address) {
    for (int i = 0; i < object.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = object.dlpi_phdr[i];
        std::uintptr_t start = object.dlpi_addr + segment.p_vaddr;
        // Comparing the offset avoids overflow in start + p_memsz. The end is exclusive: with
        // start 0x1000 and size 0x200, 0x11ff is inside and 0x1200 is not.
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
        // Rounds up to a multiple of align: with 4, 5 becomes 8 and 4 stays 4.
        auto pad = [align](std::size_t n) { return (n + align - 1) / align * align; };
        const auto* notes = reinterpret_cast<const char*>(object.dlpi_addr + segment.p_vaddr);
        std::size_t at = 0;
        while (at + sizeof(ElfW(Nhdr)) <= segment.p_memsz) {
            ElfW(Nhdr) note;
            std::memcpy(&note, notes + at, sizeof note);
            const char* name = notes + at + sizeof note;
            const char* description = name + pad(note.n_namesz);
            at += sizeof note + pad(note.n_namesz) + pad(note.n_descsz);
            // A note reaching past the segment is dropped before its name or description is read.
            if (at > segment.p_memsz) break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                std::memcmp(name, "GNU", 4) == 0)
                return std::string(description, note.n_descsz);
        }
    }
    return {};
}

}  // namespace

std::string BuildIdOf(std::uintptr_t address) {
    BuildIdSearch search{address, {}};
    dl_iterate_phdr(
        [](dl_phdr_info* object, std::size_t, void* data) {
            auto* s = static_cast<BuildIdSearch*>(data);
            if (!Holds(*object, s->address)) return 0;
            s->id = BuildIdNote(*object);
            // Non-zero ends the walk, even when the object has no id.
            return 1;
        },
        &search);
    return search.id;
}
#else
std::string BuildIdOf(std::uintptr_t) { return {}; }
#endif

}  // namespace backends
