/*
 * Picks the Russian or English version of one interface element as it awakes and writes it to the
 * object's image or label. The choice is made once, so a later change of the language setting does
 * not reach an element already awake.
 */
#include "game/ui/Localizations.h"

#include "engine/core/GameObject.h"
#include "engine/services/Device.h"
#include "engine/services/Log.h"
#include "engine/services/Services.h"
#include "engine/ui/Ui.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/TracedUi.h"

namespace game {

void Localizations::Awake() {
    systemLanguage_ = engine::Services::GetDevice().SystemLanguage();
    bool russian = UsesRussian(LocalizationManager::Instance()->language, systemLanguage_);
    engine::GameObject& object = GetGameObject();
    if (kind == LocalizedKind::Picture) {
        if (auto* image = object.GetComponent<engine::Image>())
            image->sprite = russian ? spriteRus : spriteEng;
        // Pictures leave here, so the empty-text report covers labels only.
        return;
    }
    auto* label = object.GetComponent<engine::Label>();
    if (!label) return;
    ReportEmptyText();
    SetLabelText(label, russian ? textRus : textEng);
}

void Localizations::ReportEmptyText() {
    if (!textRus.empty() && !textEng.empty()) return;
    std::string path = GetGameObject().name;
    // Walks up to the root, putting each parent in front: Title under Panel under Canvas gives
    // "Canvas/Panel/Title".
    for (engine::Transform* t = GetTransform().Parent(); t; t = t->Parent()) {
        path = t->GetGameObject().name + "/" + path;
    }
    engine::Log::Error(path + " - Пустое поле локализации");
}

}  // namespace game
