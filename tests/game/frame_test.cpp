#include <algorithm>

#include "GameFixture.h"

namespace {

class GameFrameTest : public GameFixture {
protected:
    const engine::Frame& NextFrame() {
        backend.KeepFrames(true);
        session->Step();
        return backend.LastFrame();
    }
};

// What the window draws of level 1 follows from the roles content gives the pieces: its 20 walls
// are bevelled and shade the floor, its ball alone casts a shadow and wears its skin, its 10
// bases fade into fog.
TEST_F(GameFrameTest, TheBoardsRolesComeFromContent) {
    Start();
    StartPlaying();
    const engine::Frame& frame = NextFrame();
    ASSERT_TRUE(frame.camera.present);
    auto count = [&frame](auto&& pick) {
        return std::count_if(frame.meshes.begin(), frame.meshes.end(), pick);
    };
    EXPECT_EQ(count([](const engine::FrameMesh& m) { return m.bevel; }), 20);
    EXPECT_EQ(
        count([](const engine::FrameMesh& m) { return m.bevel && m.mesh == engine::Mesh::Cube; }),
        20);
    EXPECT_EQ(
        count([](const engine::FrameMesh& m) { return m.fog && m.mesh == engine::Mesh::Pillar; }),
        10);
    EXPECT_EQ(count([](const engine::FrameMesh& m) { return m.fog; }), 10);
    EXPECT_EQ(count([](const engine::FrameMesh& m) { return m.castsShadow; }), 1);
    ASSERT_EQ(frame.shadows.size(), 1u);
    engine::Vector3 ball = Ball()->GetTransform().Position();
    // The shadow falls a little away from the light, near the ball's foot.
    EXPECT_NEAR(frame.shadows[0].x, ball.x, 0.5f);
    EXPECT_NEAR(frame.shadows[0].z, ball.z, 0.5f);
    auto skinned = std::find_if(frame.meshes.begin(), frame.meshes.end(),
                                [](const engine::FrameMesh& m) { return m.castsShadow; });
    EXPECT_FALSE(skinned->skin.empty());
    EXPECT_GT(frame.floorShade.width, 0);
    EXPECT_FALSE(frame.ui.empty());
}

}  // namespace
