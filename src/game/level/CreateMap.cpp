#include "game/level/CreateMap.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "game/level/Cell.h"
#include "game/level/Painting.h"
#include "game/play/PlayerMove.h"
#include "game/play/WinController.h"

namespace game {

void CreateMap::BuildBoard(const LevelGrid& grid) {
    engine::Scene& scene = GetGameObject().GetScene();
    engine::Transform* root = &GetTransform();
    engine::Quaternion flat = engine::Quaternion::Euler(90, 0, 0);
    lastFloorRow = 0;
    for (std::size_t r = 0; r < grid.size(); ++r) {
        for (std::size_t c = 0; c < grid[r].size(); ++c) {
            std::uint8_t code = grid[r][c];
            auto x = static_cast<float>(c);
            auto z = static_cast<float>(r);
            if (code == 1) {
                scene.Instantiate(wallTemplate, {x, -0.38f, z}, {}, root);
                continue;
            }
            if (static_cast<int>(r) > lastFloorRow) lastFloorRow = static_cast<int>(r);
            engine::GameObject* cell = scene.Instantiate(cellTemplate, {x, -0.5f, z}, flat, root);
            if (cell) cells.emplace_back(cell->GetComponent<Cell>());
            engine::GameObject* base = scene.Instantiate(baseTemplate, {x, -10.501f, z}, {}, root);
            if (base) baseRenderers.emplace_back(base->GetComponent<engine::MeshRenderer>());
            if (code == 2) {
                engine::GameObject* ball =
                    scene.Instantiate(ballTemplate, {x, -0.375f, z}, {}, root);
                if (ball) skinSource_ = ball->GetComponent<Painting>();
            }
        }
    }
    auto w = static_cast<int>(grid.empty() ? 0 : grid[0].size());
    auto h = static_cast<int>(grid.size());
    GetTransform().SetPosition(
        {0.5f - 0.5f * static_cast<float>(w), 0, 0.5f - 0.5f * static_cast<float>(h)});
    if (engine::Camera* camera = engine::Camera::Main())
        camera->fieldOfView = static_cast<float>(5 * w + 5);
    if (Painting* painting = skinSource_.Get()) {
        if (const Skin* skin = painting->Current()) ColourCells(skin->cell0, skin->cell1);
    }
}

void CreateMap::ClearBoard() {
    StopAllRoutines();
    baseRenderers = {};
    cells = {};
    GetTransform().SetPosition({0, 0, 0});
    engine::Transform& root = GetTransform();
    engine::Scene& scene = GetGameObject().GetScene();
    for (std::size_t i = root.ChildCount(); i-- > 0;)
        scene.Destroy(&root.GetChild(i)->GetGameObject());
    WinController::Instance()->Cells().clear();
}

void CreateMap::ColourCells(engine::Color first, engine::Color second) {
    for (auto& cell : cells) {
        if (cell) cell->SetCheckerColour(first, second);
    }
}

void CreateMap::ColourBases(engine::Color colour, engine::Color fogColour) {
    for (auto& renderer : baseRenderers) {
        if (!renderer) continue;
        renderer->material.color = colour;
        renderer->material.fogColor = fogColour;
    }
}

void CreateMap::StartWinWave() { StartRoutine(WinWave()); }

engine::Routine CreateMap::WinWave() {
    int radius = 1;
    while (true) {
        engine::Vector3 ball = PlayerMove::Instance()->GetTransform().Position();
        // By index over a count taken first: starting a bounce runs its first step at once.
        std::size_t count = cells.size();
        for (std::size_t i = 0; i < count && i < cells.size(); ++i) {
            Cell* cell = cells[i].Get();
            if (!cell) continue;
            engine::Vector3 p = cell->GetTransform().Position();
            float dx = p.x - ball.x;
            float dz = p.z - ball.z;
            float d = std::sqrt(dx * dx + dz * dz);
            if (static_cast<float>(radius - 1) < d && d <= static_cast<float>(radius)) {
                StartRoutine(cell->Bounce());
            }
        }
        ++radius;
        if (radius > lastFloorRow + 5) radius = 1;
        co_await engine::WaitForSecondsRealtime{0.1f};
    }
}

}  // namespace game
