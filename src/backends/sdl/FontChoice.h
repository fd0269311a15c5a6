#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backends {

// The font files text is drawn with, as fontconfig picks them for Russian (so Cyrillic and Latin
// both have glyphs), and what that answer rests on. Asking fontconfig reads its whole setup,
// which costs a start several milliseconds; a kept answer is used instead while nothing it rests
// on has changed.
struct FontChoice {
    struct Face {
        std::string file;
        int index = 0;
    };
    // A file or folder as it was when the answer was given: missing, or its size and change time.
    struct Stamp {
        std::string path;
        bool exists = false;
        std::uint64_t size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    using Getenv = std::function<const char*(const char*)>;

    std::array<Face, 2> faces;  // regular, bold
    // Without a real bold face the regular one is emboldened.
    bool syntheticBold = false;
    // The variables that steer fontconfig (where it looks, the languages it assumes), as
    // NAME=value, or NAME when unset.
    std::vector<std::string> environment;
    // fontconfig's setup files and folders, its caches and font folders, and the chosen fonts.
    std::vector<Stamp> stamps;

    // Asks fontconfig; nullopt, with why in problem, when no font with Cyrillic is found.
    static std::optional<FontChoice> LookUp(const Getenv& getenv, std::string* problem);
    static Stamp StampOf(std::string path);
    static std::vector<std::string> EnvironmentOf(const Getenv& getenv);

    // Empty when the answer cannot be kept (a path with a line break in it).
    std::string Encode() const;
    // nullopt for anything but a whole, well-formed answer.
    static std::optional<FontChoice> Decode(std::string_view text);
    // True while the environment and every stamp are as they were.
    bool StillHolds(const Getenv& getenv) const;
};

}  // namespace backends
