#pragma once

#include <filesystem>
#include <string>

#include "platform/desktop/SqliteRows.h"
#include "platform/desktop/SyncDirectory.h"

namespace engine {

// Puts a fresh store holding values in place of a damaged save file, keeping the old file and
// its -wal, -shm and -journal files under a new name (*aside, *aside + "-wal", ...); nothing is
// deleted. The fresh store is complete on disk before the first rename, and a crash at any point
// leaves either the old set of files in place or, once FinishInterruptedReplace has run, the new
// one: never the new main file beside the old WAL. False with *problem when it cannot be done.
bool ReplaceDamagedFile(const std::filesystem::path& file, const StoredValues& values,
                        std::filesystem::path* aside, std::string* problem);

// Completes a replacement that a crash cut short, if there was one. Run before opening file.
void FinishInterruptedReplace(const std::filesystem::path& file);

}  // namespace engine
