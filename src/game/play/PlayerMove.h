#pragma once

#include <optional>
#include <vector>

#include "engine/core/Singleton.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"

namespace game {

class Painting;

// The ball's movement: rolls to the cell in front of the next wall in a direction, painting every
// cell it reaches on the way, and settles on the nearest cell when the level is complete.
class PlayerMove final : public engine::Singleton<PlayerMove> {
public:
    float speed = 10;
    engine::LayerMask wallMask = 0;
    std::optional<engine::RaycastHit> lastHit;
    bool isMoving = false;
    engine::RoutineId currentRoutine = 0;
    engine::Template impactEffect;
    engine::Ref<engine::Animator> animator;
    engine::Ref<Painting> painting;

    bool InputEnabled() const { return inputEnabled_; }
    void SetInputEnabled(bool on) { inputEnabled_ = on; }

    void Awake() override;
    // Starts a roll in direction (dx, dy) = one of (±1, 0), (0, ±1); dropped while rolling or
    // while input is disabled.
    void Roll(engine::Vector2 direction);
    // Ends any roll on the nearest cell centre and disables input.
    void StopAtNearestCell();

    // The cell centres from one point to another, both included, in order of travel.
    static std::vector<engine::Vector3> PathPoints(engine::Vector3 from, engine::Vector3 to);

private:
    engine::Routine RollRoutine(engine::Vector3 target);
    void SpawnImpactEffect();

    bool inputEnabled_ = false;
};

}  // namespace game
