#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace game {

// Keeps progress on its way to the disk: writes the store could not take yet (another program's
// lock, a full disk) are retried every retryInterval seconds of real time, and once they have
// waited noticeDelay seconds the notice is shown, until a write gets through.
class PendingSaves final : public engine::Component {
public:
    engine::Ref<engine::GameObject> notice;
    float retryInterval = 0.5f;
    float noticeDelay = 3.0f;

    void Start() override;

private:
    engine::Routine RetryWhilePending();
};

}  // namespace game
