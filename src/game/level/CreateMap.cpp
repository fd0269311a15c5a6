/*
 * Turns a grid into scene objects, one row per z and one column per x, then centres the root,
 * widens the camera where needed and applies the ball's skin. The references gathered while
 * building serve the later recolouring and the wave. ClearBoard has to run before another board is
 * built, since building only adds to the lists.
 */
#include "game/level/CreateMap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/render/SceneMatrices.h"
#include "game/level/Cell.h"
#include "game/level/Painting.h"
#include "game/play/PlayerMove.h"
#include "game/play/WinController.h"
#include "game/ui/UIController.h"

namespace game {
namespace {

constexpr float kWallY = -0.38f;  // centre of a unit wall cube, its top a little above the floor

// The board is framed by its width: 5w + 5 degrees high. A board much taller than wide would then
// reach up under the level label and the win badge, so the view widens until the board's far top
// edge sits below them.
float FieldOfView(const engine::Transform& camera, engine::Vector3 farTopEdge, int w) {
    auto byWidth = static_cast<float>(5 * w + 5);
    const UIController* ui = UIController::Existing();
    // Highest the far edge may come, from -1 (bottom of the view) to 1 (top), a little gap kept.
    float highest = 1 - 2 * (ui ? ui->TopBand() : 0) - 0.01f;
    engine::Vector3 seen = engine::ViewMatrix(camera).TransformPoint(farTopEdge);
    // An edge at or behind the camera has no place in the view, and a top band of about half the
    // screen leaves no positive height to aim for; the width alone decides then.
    if (seen.z <= 0 || highest <= 0) return byWidth;
    // The edge appears at y / (z * tan(fov / 2)) of the half height; setting that to highest and
    // solving for fov gives this angle. With y 2, z 10 and highest 0.8, atan(0.25) is about 14
    // degrees, so the view needs about 28.
    float needed = 2 * std::atan(seen.y / (seen.z * highest)) * 180 / std::numbers::pi_v<float>;
    return std::max(byWidth, needed);
}

}  // namespace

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
                scene.Instantiate(wallTemplate, {x, kWallY, z}, {}, root);
                continue;
            }
            // Ends as the highest row holding anything but wall; WinWave derives its largest ring
            // from it.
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
    auto halfW = 0.5f * static_cast<float>(w), halfH = 0.5f * static_cast<float>(h);
    // Cells span 0 to w - 1 locally, so this shift puts their middle at the world origin: with w 9
    // they run from -4 to 4.
    GetTransform().SetPosition({0.5f - halfW, 0, 0.5f - halfH});
    if (engine::Camera* camera = engine::Camera::Main()) {
        // Uses the root's position, so the root must be moved first. The sum comes to x 0, y 0.12,
        // z h / 2: the middle of the top rim of the last row.
        engine::Vector3 farTopEdge = GetTransform().Position() +
                                     engine::Vector3{halfW - 0.5f, kWallY + 0.5f, halfH * 2 - 0.5f};
        camera->fieldOfView = FieldOfView(camera->GetTransform(), farTopEdge, w);
    }
    if (Painting* painting = skinSource_.Get()) {
        if (const Skin* skin = painting->Current()) ColourCells(skin->cell0, skin->cell1);
    }
}

void CreateMap::ClearBoard() {
    // The wave and the bounces run on this object and would otherwise go on moving cells that are
    // about to be destroyed.
    StopAllRoutines();
    baseRenderers = {};
    cells = {};
    GetTransform().SetPosition({0, 0, 0});
    engine::Transform& root = GetTransform();
    engine::Scene& scene = GetGameObject().GetScene();
    // Goes from the last child down, so the remaining indices hold even if a child leaves the
    // list; testing before the decrement keeps the unsigned counter from wrapping.
    for (std::size_t i = root.ChildCount(); i-- > 0;)
        scene.Destroy(&root.GetChild(i)->GetGameObject());
    // Cells enter this list in their Awake; emptying it lets the next board be judged by its own
    // cells.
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

// Has no end of its own: it runs until ClearBoard stops the routines of this object.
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
            // The ring is open inside and closed outside, so a cell falls into at most one per
            // pass: 3 across and 4 along gives d 5 and radius 5. The cell exactly under the ball
            // has d 0 and stays down.
            if (static_cast<float>(radius - 1) < d && d <= static_cast<float>(radius)) {
                StartRoutine(cell->Bounce());
            }
        }
        ++radius;
        // With lastFloorRow 8 the radius runs from 1 to 13 and starts over, one pass in about 1.3
        // s of real time.
        if (radius > lastFloorRow + 5) radius = 1;
        co_await engine::WaitForSecondsRealtime{0.1f};
    }
}

}  // namespace game
