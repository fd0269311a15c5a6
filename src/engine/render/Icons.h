#pragma once

#include <optional>
#include <string_view>

namespace engine {

// The pictures an Image's sprite name can ask for; backends draw them.
enum class Icon {
    Gear,
    Close,
    Play,
    Skip,
    Sound,
    Music,
    Bell,
    Link,
    Star,
    Shield,
    Exit,
    Check,
    Circle
};
inline constexpr int kIconCount = 13;

// A sprite name: the icon, and whether it is crossed out ("sound_off", "music-off").
struct IconSprite {
    Icon icon = Icon::Circle;
    bool crossed = false;
};
std::optional<IconSprite> FindIcon(std::string_view sprite);

}  // namespace engine
