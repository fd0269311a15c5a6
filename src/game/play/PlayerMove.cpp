#include "game/play/PlayerMove.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/render/Render.h"
#include "game/level/Painting.h"
#include "game/ui/SoundManager.h"

namespace game {
namespace {

// A roll never has more points than the longest board; the cap only guards against a corrupt
// position that would never reach its target.
constexpr std::size_t kMaxPathPoints = 64;

bool Reached(engine::Vector3 direction, engine::Vector3 p, engine::Vector3 b) {
    return (direction.x < 0 && p.x >= b.x) || (direction.x > 0 && p.x <= b.x) ||
           (direction.z > 0 && p.z <= b.z) || (direction.z < 0 && p.z >= b.z);
}

}  // namespace

void PlayerMove::Awake() { painting = GetGameObject().GetComponent<Painting>(); }

void PlayerMove::Roll(engine::Vector2 direction) {
    if (isMoving) return;
    if (!inputEnabled_) return;
    engine::Vector3 step{direction.x, 0, direction.y};
    engine::Transform& t = GetTransform();
    lastHit = engine::Physics::Raycast(t.Position(), t.Rotation() * step, 50, wallMask);
    if (!lastHit || !lastHit->gameObject) return;
    engine::Vector3 target = lastHit->gameObject->GetTransform().localPosition - step;
    if (t.localPosition == target) return;
    SoundManager::Instance()->PlayOnce("glide", nullptr);
    engine::RoutineId started = StartRoutine(RollRoutine(target));
    // Its first step may already have finished the level and replaced it with the settling roll.
    if (IsRoutineRunning(started)) currentRoutine = started;
}

std::vector<engine::Vector3> PlayerMove::PathPoints(engine::Vector3 from, engine::Vector3 to) {
    auto clamp = [](float v) { return std::clamp(v, -1.0f, 1.0f); };
    engine::Vector3 delta = to - from;
    engine::Vector3 step{clamp(delta.x), clamp(delta.y), clamp(delta.z)};
    std::vector<engine::Vector3> points;
    engine::Vector3 p = from;
    while ((std::trunc((p - to).x) != 0 || std::trunc((p - to).z) != 0) &&
           points.size() < kMaxPathPoints) {
        points.push_back(p);
        p += step;
    }
    points.push_back(p);
    return points;
}

engine::Routine PlayerMove::RollRoutine(engine::Vector3 target) {
    engine::Transform& t = GetTransform();
    std::vector<engine::Vector3> pathPoints = PathPoints(t.localPosition, target);
    engine::Vector3 direction = target - t.localPosition;
    isMoving = true;
    while (t.localPosition != target) {
        t.localPosition = engine::Vector3::MoveTowards(t.localPosition, target,
                                                       speed * engine::Time::DeltaTime());
        std::vector<engine::Vector3> reached;
        for (engine::Vector3 p : pathPoints) {
            if (!Reached(direction, p, t.localPosition)) continue;
            if (Painting* painter = painting.Get()) painter->PaintAt(p);
            reached.push_back(p);
        }
        for (engine::Vector3 p : reached) {
            auto it = std::find(pathPoints.begin(), pathPoints.end(), p);
            if (it != pathPoints.end()) pathPoints.erase(it);
        }
        co_await engine::NextFrame{};
    }
    // Arrival is judged within the equality tolerance, and a start that close skips the loop:
    // settle exactly on the cell centre.
    t.localPosition = target;
    if (engine::Animator* a = animator.Get()) {
        if (direction.x < 0) {
            a->SetTrigger("left");
        } else if (direction.x > 0) {
            a->SetTrigger("right");
        } else if (direction.z > 0) {
            a->SetTrigger("up");
        } else if (direction.z < 0) {
            a->SetTrigger("down");
        }
    }
    SoundManager::Instance()->PlayOnce("crashed", nullptr);
    SpawnImpactEffect();
    isMoving = false;
}

void PlayerMove::StopAtNearestCell() {
    // Every routine here is a roll; stopping them all also reaches a roll that is still in its
    // first step, before Roll has recorded its id.
    StopAllRoutines();
    currentRoutine = 0;
    engine::Vector3 p = GetTransform().localPosition;
    engine::Vector3 target{static_cast<float>(engine::RoundHalfEven(p.x)), p.y,
                           static_cast<float>(engine::RoundHalfEven(p.z))};
    currentRoutine = StartRoutine(RollRoutine(target));
    inputEnabled_ = false;
}

void PlayerMove::SpawnImpactEffect() {
    if (!impactEffect) return;
    engine::Scene& scene = GetGameObject().GetScene();
    engine::GameObject* burst =
        scene.Instantiate(impactEffect, GetTransform().Position(), {}, nullptr);
    if (!burst) return;
    const Skin* skin = painting ? painting->Current() : nullptr;
    engine::Color colour = skin ? skin->track0 : engine::Color::White();
    if (auto* ps = burst->GetComponent<engine::ParticleSystem>()) ps->startColor = colour;
    engine::Transform& bt = burst->GetTransform();
    for (std::size_t i = 0; i < bt.ChildCount(); ++i) {
        if (auto* ps = bt.GetChild(i)->GetGameObject().GetComponent<engine::ParticleSystem>())
            ps->startColor = colour;
    }
    scene.Destroy(burst, 2);
}

}  // namespace game
