#pragma once

#include <vector>

#include "engine/core/Singleton.h"
#include "engine/core/Template.h"
#include "engine/render/Render.h"
#include "game/level/LevelDB.h"

namespace game {

class Cell;
class Painting;

// Builds the board of one grid under this object (the board root), centres it, sizes the camera
// to it and colours it; clears it again; runs the celebration wave after a win.
class CreateMap final : public engine::Singleton<CreateMap> {
public:
    engine::Template wallTemplate;
    engine::Template cellTemplate;
    engine::Template baseTemplate;
    engine::Template ballTemplate;
    std::vector<engine::Ref<engine::MeshRenderer>> baseRenderers;
    std::vector<engine::Ref<Cell>> cells;
    int lastFloorRow = 0;

    // Builds the board for grid on an empty root.
    void BuildBoard(const LevelGrid& grid);
    // Stops the wave and the bounces, forgets the pieces and destroys them at the end of the frame.
    void ClearBoard();
    void ColourCells(engine::Color first, engine::Color second);
    void ColourBases(engine::Color colour, engine::Color fogColour);
    // Starts the rings of bouncing cells around the ball.
    void StartWinWave();
    engine::Routine WinWave();

private:
    engine::Ref<Painting> skinSource_;
};

}  // namespace game
