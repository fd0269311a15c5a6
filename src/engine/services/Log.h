#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The engine's error log. Every line is kept so tests can read it, and handed to an optional sink
// (the app's trace and stderr).
class Log {
public:
    using Sink = std::function<void(std::string_view level, std::string_view text)>;

    // Records an error line.
    static void Error(std::string_view text);
    // Records an informational line.
    static void Info(std::string_view text);
    // Error lines recorded since the last Clear.
    static const std::vector<std::string>& Errors();
    static void Clear();
    // Replaces the sink; an empty sink drops lines after recording them.
    static void SetSink(Sink sink);
};

}  // namespace engine
