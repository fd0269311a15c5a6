/*
 * Stores a GL program's binary in a file of its own and gives it back. Key hashes the driver text
 * and both sources into the number that FileOf turns into a file name. Save goes through Encode
 * and Load through Decode, and neither touches the disk when the directory is empty.
 */
#include "backends/gles/ProgramCache.h"

#include <cstring>

#include "backends/gles/CacheFile.h"

namespace backends {
namespace {

constexpr char kMagic[4] = {'R', 'P', 'G', 'L'};
constexpr std::size_t kHeader = sizeof kMagic + sizeof(std::uint32_t);

// Each text closed by a byte no text holds, so their boundaries count.
std::uint64_t Hash(std::uint64_t hash, std::string_view text) {
    // Without it the texts "ab", "c" and "a", "bc" would feed the same bytes to the hash.
    constexpr char kEnd = '\xff';
    return CacheFile::Hash(CacheFile::Hash(hash, text.data(), text.size()), &kEnd, 1);
}

}  // namespace

std::uint64_t ProgramCache::Key(std::string_view driver, std::string_view vertexSource,
                                std::string_view fragmentSource) {
    return Hash(Hash(Hash(CacheFile::kHashStart, driver), vertexSource), fragmentSource);
}

std::vector<char> ProgramCache::Encode(const Binary& binary) {
    std::vector<char> file(kHeader + binary.bytes.size());
    std::memcpy(file.data(), kMagic, sizeof kMagic);
    std::memcpy(file.data() + sizeof kMagic, &binary.format, sizeof binary.format);
    std::copy(binary.bytes.begin(), binary.bytes.end(), file.begin() + kHeader);
    return file;
}

std::optional<ProgramCache::Binary> ProgramCache::Decode(const std::vector<char>& file) {
    // The length is tested first so that memcmp stays inside a short file; exactly 8 bytes is a
    // header with no binary and is refused too.
    if (file.size() <= kHeader || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    Binary binary;
    std::memcpy(&binary.format, file.data() + sizeof kMagic, sizeof binary.format);
    binary.bytes.assign(file.begin() + kHeader, file.end());
    return binary;
}

std::filesystem::path ProgramCache::FileOf(std::uint64_t key) const {
    return dir_ / (CacheFile::KeyName(key) + ".bin");
}

std::optional<ProgramCache::Binary> ProgramCache::Load(std::uint64_t key) const {
    if (!Enabled()) return std::nullopt;
    return Decode(CacheFile::Read(FileOf(key)));
}

void ProgramCache::Save(std::uint64_t key, const Binary& binary) const {
    // Decode refuses a file with nothing after its header, so an empty binary is not written.
    if (!Enabled() || binary.bytes.empty()) return;
    CacheFile::Write(FileOf(key), Encode(binary));
}

}  // namespace backends
