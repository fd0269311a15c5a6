#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/loop/Input.h"
#include "engine/math/Math.h"

namespace app {

// How far a script's swipe (and the autoplayer's) drags, in pixels: well past the 10-pixel
// threshold.
inline constexpr float kSwipePixels = 40;

// The word a script's "swipe" takes for this direction: its key's name in lower case.
std::string SwipeWord(const engine::DirectionKey& direction);

// One line of an input script.
struct ScriptCommand {
    enum class Kind { Wait, Drag, Key, Press, Pad, AdClose, Quit };
    Kind kind = Kind::Wait;
    double seconds = 0;     // Wait
    engine::Vector2 delta;  // Drag (swipes are 40-pixel drags), y up
    int key = 0;            // Key: an engine::Key value
    std::string button;     // Press: the button's field name; Pad: the gamepad button's
    int line = 0;
};

// The button names a script may press.
const std::vector<std::string>& PressableButtons();
// The gamepad buttons a script's "pad" presses, named as SDL's controller mappings name them.
const std::vector<std::string>& PadButtons();

// Parses a script; on the first bad line returns nullopt with "LINE: problem" in *error.
std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string* error);

// Plays a script against the running game, one frame hook call per frame: runs the commands
// that are due, stopping at each wait until that much time has passed on the caller's clock.
class ScriptPlayer {
public:
    struct Actions {
        std::function<void(engine::Vector2 delta)> drag;
        std::function<void(int key)> key;
        std::function<void(const std::string& button, int line)> press;
        std::function<void(const std::string& button, int line)> pad;
        std::function<void()> adClose;
        std::function<void()> quit;
    };

    ScriptPlayer(std::vector<ScriptCommand> commands, Actions actions)
        : commands_(std::move(commands)), actions_(std::move(actions)) {}

    // Runs what is due at this time.
    void Frame(double now);
    bool Finished() const { return next_ >= commands_.size() && now_ >= resumeAt_; }

private:
    std::vector<ScriptCommand> commands_;
    Actions actions_;
    std::size_t next_ = 0;
    double resumeAt_ = 0;
    double now_ = 0;
};

}  // namespace app
