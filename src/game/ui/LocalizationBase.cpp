#include "game/ui/LocalizationBase.h"

#include "engine/core/GameObject.h"
#include "engine/services/Device.h"
#include "engine/services/Log.h"
#include "engine/services/Services.h"
#include "engine/ui/Ui.h"
#include "game/ui/TracedUi.h"

namespace game {
namespace {

bool UseRussian(LanguageMode mode, std::string_view systemLanguage) {
    switch (mode) {
    case LanguageMode::Russian: return true;
    case LanguageMode::English: return false;
    case LanguageMode::Auto: break;
    }
    return IsRussian(systemLanguage);
}

}  // namespace

bool IsRussian(std::string_view systemLanguage) { return systemLanguage == "ru"; }

std::optional<std::string> LocalizationBase::GetText(std::string_view key) {
    for (const LocElement& e : Instance()->entries) {
        if (e.key != key) continue;
        LanguageMode mode = LocalizationManager::Instance()->language;
        std::string device =
            mode == LanguageMode::Auto ? engine::Services::GetDevice().SystemLanguage() : "";
        return UseRussian(mode, device) ? e.rusText : e.engText;
    }
    return std::nullopt;
}

void Localizations::Start() {
    systemLanguage_ = engine::Services::GetDevice().SystemLanguage();
    bool russian = UseRussian(LocalizationManager::Instance()->language, systemLanguage_);
    engine::GameObject& object = GetGameObject();
    if (kind == LocalizedKind::Picture) {
        if (auto* image = object.GetComponent<engine::Image>())
            image->sprite = russian ? spriteRus : spriteEng;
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
    for (engine::Transform* t = GetTransform().Parent(); t; t = t->Parent()) {
        path = t->GetGameObject().name + "/" + path;
    }
    engine::Log::Error(path + " - Пустое поле локализации");
}

}  // namespace game
