/*
 * A tile joins the completion list as it wakes, takes one of two colours by its place on the
 * board, and changes to the track colours once. Painting reports the tile and triggers the
 * completion check.
 */
#include "game/level/Cell.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Render.h"
#include "engine/services/Trace.h"
#include "game/play/WinController.h"

namespace game {

void Cell::Awake() {
    WinController::Instance()->Cells().emplace_back(this);
    homePosition = GetTransform().localPosition;
    raisedPosition = homePosition + engine::Vector3::Up() * 0.2f;
}

void Cell::SetCheckerColour(engine::Color first, engine::Color second) {
    engine::Vector3 local = GetTransform().localPosition;
    // The board places cells at whole column and row numbers, so the remainder is exactly 0 or 1:
    // column 3, row 1 are both odd and take first.
    bool xEven = std::fmod(local.x, 2.0f) == 0;
    bool zEven = std::fmod(local.z, 2.0f) == 0;
    if (auto* renderer = GetGameObject().GetComponent<engine::MeshRenderer>()) {
        renderer->material.color = xEven == zEven ? first : second;
    }
}

void Cell::Paint(engine::Color first, engine::Color second) {
    if (isPainted_) return;
    SetCheckerColour(first, second);
    // Set before the completion check runs, so that the check finds this cell already painted.
    isPainted_ = true;
    engine::Vector3 local = GetTransform().localPosition;
    engine::Trace::Emit("paint", {{"col", static_cast<int>(std::lround(local.x))},
                                  {"row", static_cast<int>(std::lround(local.z))}});
    WinController::Instance()->CheckCompletion();
}

engine::Routine Cell::Bounce() {
    // The bounce runs on the board builder; the cell may go with its board meanwhile.
    engine::Ref<Cell> self(this);
    // self is tested first because the transform is gone once the cell is destroyed. MoveTowards
    // lands exactly on its target, so the exact comparison does end the loop: 0.2 units at 2 per
    // second take about 0.1 s each way.
    while (self && GetTransform().localPosition != raisedPosition) {
        auto& t = GetTransform();
        t.localPosition = engine::Vector3::MoveTowards(t.localPosition, raisedPosition,
                                                       2 * engine::Time::DeltaTime());
        co_await engine::NextFrame{};
    }
    while (self && GetTransform().localPosition != homePosition) {
        auto& t = GetTransform();
        t.localPosition = engine::Vector3::MoveTowards(t.localPosition, homePosition,
                                                       2 * engine::Time::DeltaTime());
        co_await engine::NextFrame{};
    }
    co_await engine::NextFrame{};
}

}  // namespace game
