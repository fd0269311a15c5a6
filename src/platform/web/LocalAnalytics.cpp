/*
 * Appends progression events as JSON lines to one localStorage item, reading and rewriting the
 * whole item for each event. Numbering resumes from the last stored line, read on first use.
 */
#include "platform/web/LocalAnalytics.h"

#include <nlohmann/json.hpp>

#include <string>

#include "engine/services/Log.h"
#include "platform/web/BrowserStorage.h"

namespace engine {
namespace {

constexpr const char* kItem = "rollpaint.analytics";

// The seq of the last stored line, or 0; a damaged line counts as none.
std::uint64_t LastSeq(const std::string& lines) {
    std::size_t end = lines.find_last_not_of('\n');
    if (end == std::string::npos) return 0;
    std::size_t start = lines.rfind('\n', end);
    // For "a\nb\n" end is 2 and the newline before it is at 1, so start is 2 and only "b" is
    // parsed.
    start = start == std::string::npos ? 0 : start + 1;
    nlohmann::json last =
        nlohmann::json::parse(lines.substr(start, end + 1 - start), nullptr, false);
    if (!last.is_object() || !last.contains("seq") || !last["seq"].is_number_unsigned()) return 0;
    return last["seq"].get<std::uint64_t>();
}

}  // namespace

void LocalAnalytics::Initialize() {
    if (nextSeq_ == 0) nextSeq_ = LastSeq(StorageGet(kItem).value_or("")) + 1;
}

void LocalAnalytics::ProgressionEvent(ProgressionStatus status, std::string_view name) {
    Initialize();
    std::string lines = StorageGet(kItem).value_or("");
    nlohmann::json event = {
        {"status", static_cast<int>(status)}, {"name", name}, {"seq", nextSeq_}};
    // With the replace handler a name that is not valid UTF-8 is stored with replacement
    // characters instead of making dump throw.
    lines += event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::size_t count = 0;
    for (char c : lines) count += c == '\n';
    for (; count > kMaxEvents; --count) lines.erase(0, lines.find('\n') + 1);
    if (!StorageSet(kItem, lines)) {
        if (!reported_)
            Log::Error("analytics events cannot be kept: the browser refused the write");
        reported_ = true;
        return;
    }
    // Reached only after a successful write, so the number of a refused event goes to the next
    // one.
    ++nextSeq_;
}

}  // namespace engine
