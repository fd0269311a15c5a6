#pragma once

#include <cstdint>
#include <string>

namespace backends {

// The build id the linker gave the loaded binary that holds this address, or empty (no such
// binary, no id, or not an ELF platform). Caches of what a binary's code makes are keyed by it,
// so any change to that code, or to how it was compiled, names new files.
std::string BuildIdOf(std::uintptr_t address);

}  // namespace backends
