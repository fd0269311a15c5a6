/*
 * Turns a sprite name into an icon by cutting off an "off" suffix and looking up the rest in a
 * fixed table.
 */
#include "engine/render/Icons.h"

#include <array>
#include <utility>

namespace engine {

std::optional<IconSprite> FindIcon(std::string_view sprite) {
    static constexpr std::array<std::pair<std::string_view, Icon>, kIconCount> kNames{{
        {"gear", Icon::Gear},
        {"close", Icon::Close},
        {"play", Icon::Play},
        {"skip", Icon::Skip},
        {"sound", Icon::Sound},
        {"music", Icon::Music},
        {"bell", Icon::Bell},
        {"link", Icon::Link},
        {"star", Icon::Star},
        {"shield", Icon::Shield},
        {"exit", Icon::Exit},
        {"check", Icon::Check},
        {"circle", Icon::Circle},
    }};
    bool crossed = false;
    for (std::string_view suffix : {"_off", "-off", ":off"}) {
        // The name must be longer than the suffix, so a bare "_off" is left whole. Only one suffix
        // is cut: "sound_off" becomes a crossed "sound", while "sound_off_off" becomes "sound_off"
        // and matches nothing.
        if (sprite.size() > suffix.size() &&
            sprite.substr(sprite.size() - suffix.size()) == suffix) {
            sprite.remove_suffix(suffix.size());
            crossed = true;
            break;
        }
    }
    // The match is exact, including case.
    for (const auto& [word, icon] : kNames) {
        if (word == sprite) return IconSprite{icon, crossed};
    }
    return std::nullopt;
}

}  // namespace engine
