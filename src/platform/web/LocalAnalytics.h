#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/services/Analytics.h"

namespace engine {

// Progression events kept in the browser, in the localStorage item "rollpaint.analytics": JSON
// lines as the desktop writes them ({"status":2,"name":"Level1","seq":7}), seq counting on
// across visits. Only the newest kMaxEvents are kept, so the item never outgrows the page's
// storage. A refused write logs one error line; the game goes on.
class LocalAnalytics final : public Analytics {
public:
    static constexpr std::size_t kMaxEvents = 500;

    void Initialize() override;
    void ProgressionEvent(ProgressionStatus status, std::string_view name) override;

private:
    bool reported_ = false;
    std::uint64_t nextSeq_ = 0;  // 0 until read from the stored events
};

}  // namespace engine
