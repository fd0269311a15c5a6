#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The engine's error log, the one path every part of the program reports through. The latest
// error lines are kept so tests can read them; every line is handed to an optional sink (the
// app's trace and console). Any thread may call any member.
class Log {
public:
    using Sink = std::function<void(std::string_view level, std::string_view text)>;

    // How many of the latest error lines are kept; older ones are dropped, so a long run that
    // keeps failing the same way does not grow.
    static constexpr std::size_t kKeptErrors = 256;

    // Records an error line.
    static void Error(std::string_view text);
    // An informational line: handed to the sink, not kept.
    static void Info(std::string_view text);
    // A copy of the error lines kept since the last Clear, oldest first.
    static std::vector<std::string> Errors();
    static void Clear();
    // Replaces the sink; an empty sink drops lines after recording them. The sink runs under the
    // log's lock, on the thread that logged, so it must not log itself.
    static void SetSink(Sink sink);
};

}  // namespace engine
