/*
 * Picks a skin when the ball is enabled and spreads it over the ball, the camera and, a little
 * later, the base blocks. Painting then casts a ray from a point on the ball's path and hands the
 * track colours to the cell it hits.
 */
#include "game/level/Painting.h"

#include "engine/core/GameObject.h"
#include "engine/render/Render.h"
#include "engine/services/Device.h"
#include "engine/services/Log.h"
#include "engine/services/Services.h"
#include "engine/services/Trace.h"
#include "game/level/Cell.h"
#include "game/level/CreateMap.h"
#include "game/play/Instruments.h"

namespace game {

const Skin* Painting::Current() const {
    // An empty list fails here as well, since index 0 is not below size 0.
    if (CurrentSkin < 0 || static_cast<std::size_t>(CurrentSkin) >= skins.size()) return nullptr;
    return &skins[static_cast<std::size_t>(CurrentSkin)];
}

void Painting::OnEnable() {
    if (skins.empty()) {
        engine::Log::Error("Painting: the ball has no skins; the board keeps its template colours");
        return;
    }
    // Relies on the upper bound being excluded, because the next line dereferences Current()
    // unchecked.
    CurrentSkin = engine::Services::GetDevice().RandomRange(0, static_cast<int>(skins.size()));
    const Skin& skin = *Current();
    engine::Trace::Emit("skin", {{"index", CurrentSkin}});
    if (engine::Transform* view = GetTransform().Find("ViewAnimation")) {
        if (engine::Transform* body = view->Find("PlayerView")) {
            if (auto* renderer = body->GetGameObject().GetComponent<engine::MeshRenderer>()) {
                renderer->material.texture = skin.texture;
            }
        }
    }
    if (engine::Camera* camera = engine::Camera::Main()) camera->backgroundColor = skin.background;
    engine::Color wall = skin.wall;
    engine::Color background = skin.background;
    // The ball is created partway through BuildBoard, when the blocks of later cells do not exist
    // yet, hence the delay. Colours are captured by value, so the call does not depend on this
    // ball.
    Instruments::InvokeAfter(
        [wall, background] { CreateMap::Instance()->ColourBases(wall, background); }, 0.1f);
}

void Painting::PaintAt(engine::Vector3 point) {
    const Skin* skin = Current();
    if (!skin) return;
    engine::Transform* root = GetTransform().Parent();
    // Adds the root's position but no rotation or scale: with the root at (-4, 0, -5), point (3,
    // 0, 2) becomes (-1, 0, -3).
    engine::Vector3 origin = point + (root ? root->Position() : engine::Vector3{});
    auto hit = engine::Physics::Raycast(origin, GetTransform().Down(), 2, paintLayers);
    if (!hit || !hit->gameObject) return;
    if (auto* cell = hit->gameObject->GetComponent<Cell>()) cell->Paint(skin->track0, skin->track1);
}

}  // namespace game
