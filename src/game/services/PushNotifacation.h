#pragma once

#include "engine/core/Singleton.h"

namespace game {

// Stands for local notifications: reacts to pause and resume, and the reaction is empty.
class PushNotifacation final : public engine::Singleton<PushNotifacation> {
public:
    void OnApplicationPause(bool paused) override;
};

}  // namespace game
