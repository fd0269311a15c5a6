#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/Physics.h"

namespace game {

// One colour scheme of the whole scene.
struct Skin {
    std::string texture;       // the ball's texture
    engine::Color background;  // camera background and fog of the base blocks
    engine::Color wall;        // base blocks under the floor
    engine::Color cell0;       // unpainted, column + row even
    engine::Color cell1;       // unpainted, column + row odd
    engine::Color track0;      // painted, even; also the impact burst
    engine::Color track1;      // painted, odd
};

// On the ball: draws a random skin when the ball appears, colours the scene with it, and paints
// the floor cell under a point of the ball's path.
class Painting final : public engine::Component {
public:
    engine::LayerMask paintLayers = 0;
    int CurrentSkin = 0;
    std::vector<Skin> skins;

    void OnEnable() override;
    // The skin in use, or nullptr when the list is empty.
    const Skin* Current() const;
    // Paints the floor cell under point, a position in the board root's frame.
    void PaintAt(engine::Vector3 point);
};

}  // namespace game
