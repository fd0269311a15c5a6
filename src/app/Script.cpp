/*
 * Turns the text of an input script into a list of commands and plays that list against the game
 * frame by frame. ParseScript reads one command per line, checks its words against the direction
 * keys, the button roles and the pad names, and gives up at the first bad line.
 * ScriptPlayer::Frame then walks the list with a cursor, handing each due command to a callback,
 * until a wait moves the resume time ahead of the clock.
 */
#include "app/Script.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

#include "app/Roles.h"
#include "engine/core/Clock.h"
#include "engine/loop/Input.h"

namespace app {
namespace {

constexpr double kMaxDragPixels = 100000;

bool ParseNumber(const std::string& text, double& out) {
    std::istringstream in(text);
    char extra = 0;
    // The second read succeeds only if something other than white space is left, so "1.5" passes
    // and "1.5s" fails.
    return static_cast<bool>(in >> out) && !(in >> extra) && std::isfinite(out);
}

// Swipes are written in lower case ("swipe right"), keys as named ("key Right").
const engine::DirectionKey* DirectionNamed(const std::string& word, bool lowerCase) {
    for (const engine::DirectionKey& d : engine::DirectionKeys()) {
        // The match is exact, so "swipe Right" and "key right" both find nothing.
        if (word == (lowerCase ? SwipeWord(d) : std::string(d.name))) return &d;
    }
    return nullptr;
}

}  // namespace

std::string SwipeWord(const engine::DirectionKey& direction) {
    std::string word(direction.name);
    // std::tolower is undefined for negative values other than EOF, which a plain char may hold,
    // hence the cast to unsigned char first.
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

const std::vector<std::string>& PressableButtons() {
    // Built on the first call, in the order of kRoles, and kept for the whole run, so callers may
    // hold on to the reference.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> buttons;
        for (const DeclaredRole& role : kRoles) {
            if (role.needs == RoleNeeds::Button) buttons.emplace_back(role.name);
        }
        return buttons;
    }();
    return names;
}

const std::vector<std::string>& PadButtons() {
    static const std::vector<std::string> names = {"a",    "b",      "back",   "start",
                                                   "dpup", "dpdown", "dpleft", "dpright"};
    return names;
}

std::optional<std::vector<ScriptCommand>> ParseScript(const std::string& text, std::string* error) {
    std::vector<ScriptCommand> commands;
    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& problem) {
        // lineNo is captured by reference, so the message carries the line being read when the
        // failure happens, counted from 1.
        if (error) *error = std::to_string(lineNo) + ": " + problem;
        return std::nullopt;
    };
    while (std::getline(lines, raw)) {
        ++lineNo;
        // Cut before the line is split, so a line holding only a comment has no words and is
        // skipped, though it still counts in lineNo.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        ScriptCommand c;
        c.line = lineNo;
        const std::string& verb = w[0];
        if (verb == "wait") {
            // The word count is tested first because w[1] exists only when it holds.
            if (w.size() != 2 || !ParseNumber(w[1], c.seconds) || c.seconds < 0) {
                return fail("'wait' needs one number of seconds, 0 or more");
            }
            c.kind = ScriptCommand::Kind::Wait;
        } else if (verb == "drag") {
            double dx = 0, dy = 0;
            // Bounded so the conversion to float is defined and a drag stays on a screen.
            auto pixels = [](double v) { return std::abs(v) <= kMaxDragPixels; };
            if (w.size() != 3 || !ParseNumber(w[1], dx) || !ParseNumber(w[2], dy) || !pixels(dx) ||
                !pixels(dy)) {
                return fail("'drag' needs two numbers of pixels, DX DY, each within +-100000");
            }
            c.kind = ScriptCommand::Kind::Drag;
            c.delta = {static_cast<float>(dx), static_cast<float>(dy)};
        } else if (verb == "swipe") {
            if (w.size() != 2) return fail("'swipe' needs one of right, left, up, down");
            c.kind = ScriptCommand::Kind::Drag;
            const engine::DirectionKey* d = DirectionNamed(w[1], true);
            if (!d) return fail("'swipe' needs one of right, left, up, down, not '" + w[1] + "'");
            c.delta = d->way * kSwipePixels;
        } else if (verb == "key") {
            if (w.size() != 2) return fail("'key' needs one of Right, Left, Up, Down");
            c.kind = ScriptCommand::Kind::Key;
            const engine::DirectionKey* d = DirectionNamed(w[1], false);
            if (!d) return fail("'key' needs one of Right, Left, Up, Down, not '" + w[1] + "'");
            c.key = static_cast<int>(d->key);
        } else if (verb == "press") {
            const auto& names = PressableButtons();
            if (w.size() != 2 || std::find(names.begin(), names.end(), w[1]) == names.end()) {
                // front and back need at least one role in kRoles that calls for a Button.
                return fail("'press' needs a button name (" + names.front() + ", ..., " +
                            names.back() + ")");
            }
            c.kind = ScriptCommand::Kind::Press;
            c.button = w[1];
        } else if (verb == "pad") {
            const auto& names = PadButtons();
            if (w.size() != 2 || std::find(names.begin(), names.end(), w[1]) == names.end()) {
                std::string list;
                // The separator goes in only once the list has a name, giving "a, b, back" with no
                // leading comma.
                for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
                return fail("'pad' needs one of " + list);
            }
            c.kind = ScriptCommand::Kind::Pad;
            c.button = w[1];
        } else if (verb == "adclose" && w.size() == 1) {
            c.kind = ScriptCommand::Kind::AdClose;
        } else if (verb == "quit" && w.size() == 1) {
            c.kind = ScriptCommand::Kind::Quit;
        } else {
            // "adclose" and "quit" with extra words also end up here, since the word count is part
            // of their match. The text shown has already lost its # comment.
            return fail("unknown command '" + raw + "'");
        }
        commands.push_back(std::move(c));
    }
    // A script that is empty or all comments gives an empty list, not nullopt.
    return commands;
}

void ScriptPlayer::Frame(double now) {
    now_ = now;
    // Several commands can run in one frame. A "wait 0.5" met at time 2 sets resumeAt_ to 2.5,
    // which ends the loop until a frame reaches that time. The wait counts from the frame that met
    // it, so a late frame pushes back everything after it.
    while (next_ < commands_.size() && engine::Reached(now, resumeAt_)) {
        const ScriptCommand& c = commands_[next_++];
        switch (c.kind) {
        case ScriptCommand::Kind::Wait: resumeAt_ = now + c.seconds; break;
        case ScriptCommand::Kind::Drag: actions_.drag(c.delta); break;
        case ScriptCommand::Kind::Key: actions_.key(c.key); break;
        case ScriptCommand::Kind::Press: actions_.press(c.button, c.line); break;
        case ScriptCommand::Kind::Pad: actions_.pad(c.button, c.line); break;
        case ScriptCommand::Kind::AdClose: actions_.adClose(); break;
        // Returns at once, so commands after a quit do not run in the same frame.
        case ScriptCommand::Kind::Quit: actions_.quit(); return;
        }
    }
}

}  // namespace app
