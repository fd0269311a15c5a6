/*
 * Checks what a level's text rows turn into: the pieces under the board's root, the camera's view,
 * the skin's colours, and how cells react to painting and bouncing. Start builds the board, and
 * the tests then read it through the CreateMap instance, whose cells WinController also tracks to
 * detect the win. Tests that need a certain skin queue its number before Start, because the skin
 * is already drawn while the scene loads.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "GameFixture.h"
#include "engine/render/Render.h"
#include "game/level/Cell.h"
#include "game/level/LevelGrids.h"
#include "game/level/Painting.h"
#include "game/play/WinController.h"

namespace {

using BoardTest = GameFixture;
using engine::Vector3;

// (column, row, local y) of a piece, compared exactly: the builder places pieces on whole cells.
using Placed = std::tuple<int, int, float>;

// Needs a ball in the scene, so it may be called only after Start.
const game::Skin& SkinInUse() { return *game::PlayerMove::Existing()->painting->Current(); }

// Compares board-local positions exactly, which works because pieces stand on whole numbers. Gives
// null where no cell stands, such as on a wall; callers here use the result unchecked, so they
// must name a floor cell.
game::Cell* CellAt(int col, int row) {
    for (auto& ref : game::CreateMap::Instance()->cells) {
        Vector3 p = ref->GetTransform().localPosition;
        if (p.x == static_cast<float>(col) && p.z == static_cast<float>(row)) return ref.Get();
    }
    return nullptr;
}

engine::Color ColourOf(const game::Cell& cell) {
    return cell.GetGameObject().GetComponent<engine::MeshRenderer>()->material.color;
}

TEST_F(BoardTest, LevelOnePutsEveryPieceOnItsCell) {
    Start();
    game::CreateMap* board = game::CreateMap::Instance();
    const auto& rows = game::LevelRows()[0];

    std::map<std::string, std::vector<Placed>> built;
    engine::Transform& root = board->GetTransform();
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        engine::Transform& t = *root.GetChild(i);
        Vector3 p = t.localPosition;
        built[t.GetGameObject().name].emplace_back(static_cast<int>(p.x), static_cast<int>(p.z),
                                                   p.y);
        // The casts above cut off fractions, so a piece at 1.3 would be filed under column 1;
        // these two checks catch that.
        EXPECT_EQ(p.x, static_cast<float>(static_cast<int>(p.x)));
        EXPECT_EQ(p.z, static_cast<float>(static_cast<int>(p.z)));
        if (t.GetGameObject().name == "Cell") {
            EXPECT_EQ(t.localRotation, engine::Quaternion::Euler(90, 0, 0));
        } else {
            EXPECT_EQ(t.localRotation, engine::Quaternion::Identity()) << t.GetGameObject().name;
        }
    }
    std::map<std::string, std::vector<Placed>> expected;
    // The row index is used directly as z, so the first text row lies at z = 0.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
            char code = rows[r][c];
            if (code == '1') {
                expected["Wall"].emplace_back(c, r, -0.38f);
                continue;
            }
            // The ball's start is floor as well: a '2' yields a cell, a base and the ball, while a
            // '1' yields just a wall.
            expected["Cell"].emplace_back(c, r, -0.5f);
            expected["Base"].emplace_back(c, r, -10.501f);
            if (code == '2') expected["Ball"].emplace_back(c, r, -0.375f);
        }
    }
    ASSERT_EQ(expected["Wall"].size(), 20u);
    ASSERT_EQ(expected["Cell"].size(), 10u);
    for (auto& [name, pieces] : expected) {
        // Sorting both sides leaves the order in which the pieces were created out of the
        // comparison.
        std::sort(pieces.begin(), pieces.end());
        std::sort(built[name].begin(), built[name].end());
        EXPECT_EQ(built[name], pieces) << name;
    }
    // The lookups above could add no name beyond the expected ones, so a fifth entry would be a
    // piece that does not belong.
    EXPECT_EQ(built.size(), 4u) << "only walls, cells, bases and the ball";

    EXPECT_EQ(board->cells.size(), 10u);
    EXPECT_EQ(board->baseRenderers.size(), 10u);
    EXPECT_EQ(game::WinController::Instance()->Cells().size(), 10u);
    EXPECT_EQ(board->lastFloorRow, 4);
    EXPECT_EQ(root.Position(), (Vector3{-2, 0, -2.5f}));
    EXPECT_EQ(engine::Camera::Main()->fieldOfView, 30);
}

// The root centres the board on the camera and the field of view grows with the width.
TEST_F(BoardTest, CentresTheBoardAndWidensTheViewWithTheWidth) {
    struct Case {
        int index;
        int width;
        float fieldOfView;
    };
    // The views fit 5 * width + 5: a width of 7 gives 40 and a width of 10 gives 55.
    for (Case c :
         {Case{0, 5, 30}, Case{1, 7, 40}, Case{4, 9, 50}, Case{8, 10, 55}, Case{68, 11, 60}}) {
        SCOPED_TRACE("level index " + std::to_string(c.index));
        const auto& rows = game::LevelRows()[static_cast<std::size_t>(c.index)];
        ASSERT_EQ(static_cast<int>(rows[0].size()), c.width);
        prefs.SetInt("Level", c.index);
        Start();
        auto h = static_cast<float>(rows.size());
        // For level 1, 5 wide and 6 high, this is 0.5 - 2.5 = -2 in x and 0.5 - 3 = -2.5 in z,
        // which puts the middle column 2 at world x = 0.
        EXPECT_EQ(game::CreateMap::Instance()->GetTransform().Position(),
                  (Vector3{0.5f - 0.5f * static_cast<float>(c.width), 0, 0.5f - 0.5f * h}));
        EXPECT_EQ(engine::Camera::Main()->fieldOfView, c.fieldOfView);
    }
}

TEST_F(BoardTest, UnpaintedCellsTakeTheSkinsCheckerboard) {
    device.randomValues = {3};
    Start();
    const game::Skin& skin = SkinInUse();
    ASSERT_EQ(Ball()->painting->CurrentSkin, 3);
    // Column plus row decides the colour: 1 + 1 is even and takes cell0, 2 + 1 is odd and takes
    // cell1.
    EXPECT_EQ(ColourOf(*CellAt(1, 1)), skin.cell0);
    EXPECT_EQ(ColourOf(*CellAt(2, 1)), skin.cell1);
    for (auto& cell : game::CreateMap::Instance()->cells) {
        Vector3 p = cell->GetTransform().localPosition;
        bool even = (static_cast<int>(p.x) + static_cast<int>(p.z)) % 2 == 0;
        EXPECT_EQ(ColourOf(*cell), even ? skin.cell0 : skin.cell1) << p.x << "," << p.z;
    }
}

TEST_F(BoardTest, ClearBoardForgetsThePiecesAtOnceAndRemovesThemAtTheEndOfTheFrame) {
    Start();
    StartPlaying();
    game::CreateMap* board = game::CreateMap::Instance();
    engine::Transform& root = board->GetTransform();
    std::vector<engine::Ref<engine::GameObject>> pieces;
    for (std::size_t i = 0; i < root.ChildCount(); ++i)
        pieces.emplace_back(&root.GetChild(i)->GetGameObject());
    // 20 walls, 10 cells, 10 bases and the ball.
    ASSERT_EQ(pieces.size(), 41u);

    board->ClearBoard();
    EXPECT_TRUE(board->cells.empty());
    EXPECT_TRUE(board->baseRenderers.empty());
    EXPECT_TRUE(game::WinController::Instance()->Cells().empty());
    EXPECT_EQ(root.Position(), (Vector3{0, 0, 0}));
    // The objects live on until the frame ends, so code that runs after ClearBoard in the same
    // frame must go by the emptied lists, not by the root's children.
    EXPECT_TRUE(std::all_of(pieces.begin(), pieces.end(), [](const auto& p) { return bool(p); }));

    session->Step();
    EXPECT_TRUE(std::none_of(pieces.begin(), pieces.end(), [](const auto& p) { return bool(p); }));
    EXPECT_EQ(root.ChildCount(), 0u);
}

// The base colours follow the skin a tenth of a second (real time) after the ball appears; the
// first board's ball appears as the scene loads, before frame 1.
TEST_F(BoardTest, BasesTakeTheSkinColoursATenthOfASecondAfterTheBall) {
    device.randomValues = {5};
    Start();
    const engine::Material& templ = SharedContent().templates.base.mesh->material;
    engine::Color templColour = templ.color;
    engine::Color templFog = templ.fogColor;
    const game::Skin& skin = SkinInUse();
    // If the template already had the skin's colours, the checks before and after the delay could
    // not be told apart.
    ASSERT_FALSE(templColour == skin.wall);
    ASSERT_FALSE(templFog == skin.background);
    auto expectBases = [&](engine::Color colour, engine::Color fog) {
        for (auto& renderer : game::CreateMap::Instance()->baseRenderers) {
            EXPECT_EQ(renderer->material.color, colour);
            EXPECT_EQ(renderer->material.fogColor, fog);
        }
    };
    ASSERT_EQ(game::CreateMap::Instance()->baseRenderers.size(), 10u);

    expectBases(templColour, templFog);
    // Start leaves the scene at frame 1, so four steps reach 5/60 s and the fifth reaches 6/60 s,
    // exactly the delay.
    session->Step(4);  // frame 5, 0.083 s
    expectBases(templColour, templFog);
    session->Step();  // frame 6, 0.1 s
    expectBases(skin.wall, skin.background);
}

// Painting takes the painted colour of the cell's own parity, once; a second paint of a painted
// cell is ignored, so a finished level is not finished again.
TEST_F(BoardTest, CellsArePaintedOnceInTheColourOfTheirParity) {
    device.randomValues = {1};
    Start();
    const game::Skin& skin = SkinInUse();
    for (auto& cell : game::CreateMap::Instance()->cells) {
        engine::Color before = ColourOf(*cell);
        cell->Paint(skin.track0, skin.track1);
        EXPECT_TRUE(cell->IsPainted());
        // The colour before painting reveals the parity: cell0 must become track0, and cell1 must
        // become track1.
        EXPECT_EQ(ColourOf(*cell), before == skin.cell0 ? skin.track0 : skin.track1);
    }
    ASSERT_EQ(EventsNamed("win").size(), 1u);
    ASSERT_EQ(EventsNamed("paint").size(), 10u);

    game::Cell* again = CellAt(2, 1);
    engine::Color painted = ColourOf(*again);
    again->Paint({1, 0, 0, 1}, {0, 0, 1, 1});
    EXPECT_EQ(ColourOf(*again), painted);
    EXPECT_EQ(EventsNamed("paint").size(), 10u);
    EXPECT_EQ(EventsNamed("win").size(), 1u);
    // StartPlaying was not called, so no level start was reported and the single event comes from
    // the win.
    EXPECT_EQ(analytics.Events().size(), 1u);
}

// A bounce rises by 0.2 at 2 units/s, comes back down as fast and ends exactly at home.
TEST_F(BoardTest, ABounceRisesByAFifthAndEndsExactlyAtHome) {
    Start();
    game::CreateMap* board = game::CreateMap::Instance();
    game::Cell* cell = CellAt(2, 4);
    engine::Transform& t = cell->GetTransform();
    const Vector3 home = t.localPosition;
    ASSERT_EQ(cell->homePosition, home);

    board->StartRoutine(cell->Bounce());
    EXPECT_NEAR(t.localPosition.y - home.y, 2.0f / 60, 1e-6f) << "the first step runs at once";
    float peak = t.localPosition.y;
    double started = session->GetScene().GetClock().RealTime();
    // The loop is entered only because StartRoutine has already made the first step; a cell still
    // at home would end it at once. The limit of one second stops a bounce that never returns.
    while (t.localPosition != home && session->GetScene().GetClock().RealTime() - started < 1) {
        session->Step();
        peak = std::max(peak, t.localPosition.y);
        EXPECT_EQ(t.localPosition.x, home.x);
        EXPECT_EQ(t.localPosition.z, home.z);
    }
    EXPECT_FLOAT_EQ(peak, home.y + 0.2f);
    // 0.2 up and 0.2 down at 2 units a second take 0.1 s each. The tolerance of one and a half
    // frames allows for movement in whole frames and for the immediate first step.
    EXPECT_NEAR(session->GetScene().GetClock().RealTime() - started, 0.2, 1.5 / 60);
    session->RunFor(0.5);
    // These comparisons are exact, because any remainder would shift the cell a little further
    // with each bounce.
    EXPECT_EQ(t.localPosition.x, home.x);
    EXPECT_EQ(t.localPosition.y, home.y);
    EXPECT_EQ(t.localPosition.z, home.z);
}

}  // namespace
