#pragma once

#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"

namespace support {

// A current scene with one canvas, and elements placed by their corner offsets on it.
struct UiCanvas {
    UiCanvas() {
        scene.MakeCurrent();
        canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
    }

    engine::GameObject* Element(engine::GameObject* parent, engine::Vector2 offsetMin,
                                engine::Vector2 offsetMax) {
        engine::GameObject* object = scene.CreateObject("Element", &parent->GetTransform());
        auto* rect = object->AddComponent<engine::RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {0, 0};
        rect->offsetMin = offsetMin;
        rect->offsetMax = offsetMax;
        return object;
    }

    engine::Scene scene;
    engine::GameObject* canvas;
};

}  // namespace support
