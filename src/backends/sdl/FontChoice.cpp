/*
 * Turns fontconfig's answer for a regular and a bold Russian-capable face into a value that can be
 * kept as text and checked later. A lookup matches both faces, then records the steering variables
 * and a stamp for each path behind the answer, all while fontconfig is still initialised. Encoding
 * and decoding share one strict line order, so a change to either side needs the same change in
 * the other. A decoded answer is only well-formed; whether it is still current is a separate check
 * against the environment and the disk.
 */
#include "backends/sdl/FontChoice.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>

#include "backends/sdl/FontLibraries.h"

namespace backends {
namespace {

// Decoding demands this exact first line, so changing it makes earlier kept texts unreadable, as a
// change of layout requires.
constexpr std::string_view kHeader = "rollpaint font choice 1";
// Where fontconfig reads its setup from, and the languages it fills a pattern's defaults with.
constexpr const char* kSteering[] = {"FONTCONFIG_FILE",
                                     "FONTCONFIG_PATH",
                                     "FONTCONFIG_SYSROOT",
                                     "HOME",
                                     "XDG_CONFIG_HOME",
                                     "XDG_CACHE_HOME",
                                     "XDG_DATA_HOME",
                                     "FC_LANG",
                                     "LC_ALL",
                                     "LC_CTYPE",
                                     "LANG"};

// Fills face and weight from the closest match and returns false when there is no match or it
// names no file. A match may be lighter than asked for, so the caller has to judge the weight
// itself.
bool MatchFace(const FontconfigCalls& fc, bool bold, FontChoice::Face& face, int& weight) {
    FcPattern* pattern = fc.FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ru"));
    if (!pattern) return false;
    if (bold) fc.FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    // Configuration rules run first, then defaults fill what is still unset; FcFontMatch expects
    // both to have been applied.
    fc.FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    fc.FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = fc.FcFontMatch(nullptr, pattern, &result);
    fc.FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* path = nullptr;
    bool found = fc.FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found) {
        // The string belongs to match, so it is copied before the pattern is destroyed below.
        face.file = reinterpret_cast<const char*>(path);
        if (fc.FcPatternGetInteger(match, FC_INDEX, 0, &face.index) != FcResultMatch)
            face.index = 0;
        // A face that doesn't state its weight counts as regular, which makes LookUp choose
        // synthetic bold.
        if (fc.FcPatternGetInteger(match, FC_WEIGHT, 0, &weight) != FcResultMatch)
            weight = FC_WEIGHT_REGULAR;
    }
    fc.FcPatternDestroy(match);
    return found;
}

// Copies each string and then frees the list, so the caller must not use it again. A null list
// adds nothing.
void Append(const FontconfigCalls& fc, FcStrList* list, std::vector<std::string>& paths) {
    if (!list) return;
    while (FcChar8* path = fc.FcStrListNext(list))
        paths.emplace_back(reinterpret_cast<char*>(path));
    fc.FcStrListDone(list);
}

// Every path the answer rests on: what fontconfig read and where it looks for fonts and caches,
// the folders holding its setup files (a file added there may be read next time), where a
// user's own setup would be, and the chosen fonts.
std::vector<std::string> PathsBehind(const FontconfigCalls& fc, const FontChoice& choice,
                                     const FontChoice::Getenv& getenv) {
    std::vector<std::string> paths;
    FcConfig* config = fc.FcConfigGetCurrent();
    Append(fc, fc.FcConfigGetConfigFiles(config), paths);
    // The count is fixed before the loop because the loop appends to the same vector; folders
    // added there are not themselves processed.
    const std::size_t setupFiles = paths.size();
    for (std::size_t i = 0; i < setupFiles; ++i) {
        std::size_t slash = paths[i].rfind('/');
        // "/etc/fonts/fonts.conf" adds "/etc/fonts"; a file directly under the root adds no
        // folder.
        if (slash != std::string::npos && slash > 0) paths.push_back(paths[i].substr(0, slash));
    }
    Append(fc, fc.FcConfigGetCacheDirs(config), paths);
    Append(fc, fc.FcConfigGetFontDirs(config), paths);
    const char* homeValue = getenv("HOME");
    const std::string home = homeValue ? homeValue : "";
    const char* configHome = getenv("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset and falls back to the home folder.
    if (configHome && *configHome) {
        paths.push_back(std::string(configHome) + "/fontconfig");
    } else if (!home.empty()) {
        paths.push_back(home + "/.config/fontconfig");
    }
    if (!home.empty()) {
        paths.push_back(home + "/.fonts.conf");
        paths.push_back(home + "/.fonts.conf.d");
    }
    for (const FontChoice::Face& face : choice.faces) paths.push_back(face.file);
    // unique drops only adjacent repeats, hence the sort. Repeats are normal: setup files share
    // folders, and both faces may be one file.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

// Reads "<number> " off the front of line.
template <typename T> bool TakeNumber(std::string_view& line, T& value) {
    // For "0 /fonts/My Font.ttf" this yields 0 and leaves "/fonts/My Font.ttf". Exactly one space
    // is removed, so spaces within a path survive. On failure line stays untouched.
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc() || end == line.data() + line.size() || *end != ' ') return false;
    line.remove_prefix(static_cast<std::size_t>(end - line.data()) + 1);
    return true;
}

bool TakeWord(std::string_view& line, std::string_view word) {
    if (line.substr(0, word.size()) != word) return false;
    line.remove_prefix(word.size());
    return true;
}

}  // namespace

// problem must not be null, since failures found here are written straight through it.
std::optional<FontChoice> FontChoice::LookUp(const Getenv& getenv, std::string* problem) {
    const FontconfigCalls* loaded = Fontconfig(problem);
    if (!loaded) return std::nullopt;
    const FontconfigCalls& fc = *loaded;
    if (!fc.FcInit()) {
        *problem = "fontconfig did not start";
        return std::nullopt;
    }
    FontChoice choice;
    int weight = 0;
    const bool found = MatchFace(fc, false, choice.faces[0], weight);
    // The bold query runs only if the regular one succeeded, and it overwrites weight. If it
    // returns a regular face (80), that is below demibold (180), so bold is synthesised.
    choice.syntheticBold =
        !found || !MatchFace(fc, true, choice.faces[1], weight) || weight < FC_WEIGHT_DEMIBOLD;
    // Done before the paths are gathered, so a rejected bold match leaves no stamp behind.
    if (choice.syntheticBold) choice.faces[1] = choice.faces[0];
    if (found) {
        choice.environment = EnvironmentOf(getenv);
        for (std::string& path : PathsBehind(fc, choice, getenv))
            choice.stamps.push_back(StampOf(std::move(path)));
    }
    // Comes after PathsBehind, which still queries the current configuration.
    fc.FcFini();
    if (!found) {
        *problem = "no font with Cyrillic found";
        return std::nullopt;
    }
    return choice;
}

FontChoice::Stamp FontChoice::StampOf(std::string path) {
    Stamp stamp;
    struct stat info {};
    // Any stat failure counts as missing. Size and time then stay 0, so two stamps of a missing
    // path compare equal.
    stamp.exists = ::stat(path.c_str(), &info) == 0;
    if (stamp.exists) {
        stamp.size = static_cast<std::uint64_t>(info.st_size);
        stamp.modifiedNs =
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    stamp.path = std::move(path);
    return stamp;
}

std::vector<std::string> FontChoice::EnvironmentOf(const Getenv& getenv) {
    std::vector<std::string> lines;
    for (const char* name : kSteering) {
        const char* value = getenv(name);
        // Unset gives "HOME" while set but empty gives "HOME=", so the two states compare as
        // different.
        lines.push_back(value ? std::string(name) + "=" + value : name);
    }
    return lines;
}

std::string FontChoice::Encode() const {
    std::string text(kHeader);
    text += '\n';
    for (const Face& face : faces)
        text += "face " + std::to_string(face.index) + ' ' + face.file + '\n';
    text += syntheticBold ? "bold synthetic\n" : "bold real\n";
    for (const std::string& line : environment) text += "env " + line + '\n';
    for (const Stamp& s : stamps) {
        text += "stamp " + std::to_string(s.exists) + ' ' + std::to_string(s.size) + ' ' +
                std::to_string(s.modifiedNs) + ' ' + s.path + '\n';
    }
    text += "end\n";
    // One line per field: a line break inside one would make a different answer of it.
    std::size_t breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // The 5 are the header, two faces, the bold line and the end line. With 11 variables and 3
    // stamps, exactly 19 breaks are expected; an extra one yields an empty string.
    return breaks == 5 + environment.size() + stamps.size() ? text : std::string();
}

std::optional<FontChoice> FontChoice::Decode(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // cut short
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    // Five lines is the smallest answer, with no variables or stamps; the closing "end" shows that
    // the text is whole.
    if (lines.size() < 5 || lines.front() != kHeader || lines.back() != "end") return std::nullopt;
    FontChoice choice;
    for (std::size_t i = 0; i < 2; ++i) {
        std::string_view line = lines[1 + i];
        Face& face = choice.faces[i];
        if (!TakeWord(line, "face ") || !TakeNumber(line, face.index) || line.empty())
            return std::nullopt;
        face.file = line;
    }
    if (lines[3] != "bold synthetic" && lines[3] != "bold real") return std::nullopt;
    choice.syntheticBold = lines[3] == "bold synthetic";
    for (std::size_t i = 4; i + 1 < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (TakeWord(line, "env ")) {
            // Variables must all precede the stamps, as Encode writes them.
            if (!choice.stamps.empty()) return std::nullopt;
            choice.environment.emplace_back(line);
            continue;
        }
        Stamp s;
        int exists = 0;
        if (!TakeWord(line, "stamp ") || !TakeNumber(line, exists) || exists < 0 || exists > 1 ||
            !TakeNumber(line, s.size) || !TakeNumber(line, s.modifiedNs) || line.empty())
            return std::nullopt;
        s.exists = exists == 1;
        // The path comes last on its line, so whatever remains is taken whole, spaces included.
        s.path = line;
        choice.stamps.push_back(std::move(s));
    }
    return choice;
}

bool FontChoice::StillHolds(const Getenv& getenv) const {
    // Compared in order, which works because both lists follow kSteering. This comes first because
    // it needs no disk access.
    if (environment != EnvironmentOf(getenv)) return false;
    // Stops at the first difference. A path stamped as missing that has since appeared also ends
    // the answer's validity.
    return std::all_of(stamps.begin(), stamps.end(),
                       [](const Stamp& s) { return StampOf(s.path) == s; });
}

}  // namespace backends
