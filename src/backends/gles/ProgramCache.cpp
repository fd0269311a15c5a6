#include "backends/gles/ProgramCache.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace backends {
namespace {

constexpr char kMagic[4] = {'R', 'P', 'G', 'L'};
constexpr std::size_t kHeader = sizeof kMagic + sizeof(std::uint32_t);

// FNV-1a, each text closed by a byte no text holds so their boundaries count.
std::uint64_t Hash(std::uint64_t hash, std::string_view text) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return (hash ^ 0xff) * 1099511628211ull;
}

}  // namespace

std::uint64_t ProgramCache::Key(std::string_view driver, std::string_view vertexSource,
                                std::string_view fragmentSource) {
    return Hash(Hash(Hash(14695981039346656037ull, driver), vertexSource), fragmentSource);
}

std::vector<char> ProgramCache::Encode(const Binary& binary) {
    std::vector<char> file(kHeader + binary.bytes.size());
    std::memcpy(file.data(), kMagic, sizeof kMagic);
    std::memcpy(file.data() + sizeof kMagic, &binary.format, sizeof binary.format);
    std::copy(binary.bytes.begin(), binary.bytes.end(), file.begin() + kHeader);
    return file;
}

std::optional<ProgramCache::Binary> ProgramCache::Decode(const std::vector<char>& file) {
    if (file.size() <= kHeader || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    Binary binary;
    std::memcpy(&binary.format, file.data() + sizeof kMagic, sizeof binary.format);
    binary.bytes.assign(file.begin() + kHeader, file.end());
    return binary;
}

std::filesystem::path ProgramCache::FileOf(std::uint64_t key) const {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(key));
    return dir_ / name;
}

std::optional<ProgramCache::Binary> ProgramCache::Load(std::uint64_t key) const {
    if (!Enabled()) return std::nullopt;
    std::ifstream in(FileOf(key), std::ios::binary);
    return Decode(std::vector<char>(std::istreambuf_iterator<char>(in), {}));
}

void ProgramCache::Save(std::uint64_t key, const Binary& binary) const {
    if (!Enabled() || binary.bytes.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    std::filesystem::path file = FileOf(key);
    std::filesystem::path partial = file;
    partial += ".part";
    {
        std::vector<char> bytes = Encode(binary);
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return;
    }
    std::filesystem::rename(partial, file, ec);
}

}  // namespace backends
