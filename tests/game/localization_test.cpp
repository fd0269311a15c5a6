/*
 * Tests how the game picks a text: LocalizationBase looks a key up in its entries,
 * LocalizationManager holds the language mode, and a Localizations component carries its own two
 * texts for the Label on the same object. The first tests ask the lookup directly; the element
 * tests build a labelled object and run a frame before reading the label or the log. Device
 * language and mode are shared state, so they are set before the text is read.
 */
#include "GameFixture.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "game/ui/LocalizationBase.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/Localizations.h"
#include "game/ui/UIController.h"

namespace {

using game::LanguageMode;
using game::LocalizationBase;
using game::LocalizationManager;
using game::Localizations;

class LocalizationTest : public BareSceneFixture {
protected:
    // A labelled element at the end of a chain of objects named by path, root first. It becomes
    // active once its texts are set, as a built scene's elements do.
    engine::Label* LabelledElement(const std::vector<std::string>& path, const std::string& rus,
                                   const std::string& eng) {
        engine::Transform* parent = nullptr;
        engine::GameObject* object = nullptr;
        for (const std::string& name : path) {
            object = scene.CreateObject(name, parent);
            parent = &object->GetTransform();
        }
        // Must come before AddComponent: on an active object Localizations could run while its
        // texts are still empty, the very case that the path-logging test provokes on purpose.
        object->SetActive(false);
        auto* label = object->AddComponent<engine::Label>();
        auto* loc = object->AddComponent<Localizations>();
        loc->textRus = rus;
        loc->textEng = eng;
        object->SetActive(true);
        return label;
    }
};

TEST_F(LocalizationTest, TheTextFollowsTheDeviceUnlessALanguageIsForced) {
    LocalizationBase::Instance()->entries = {{"Level", "Уровень ", "Level "},
                                             {"Play", "Играть", "Play"}};
    struct Case {
        LanguageMode mode;
        const char* device;
        const char* expected;
    };
    // Under Auto, "de" has no text of its own and gets English. The forced modes are paired with
    // the opposite device language, so the device cannot be the source of the result.
    const Case cases[] = {
        {LanguageMode::Auto, "ru", "Уровень "},    {LanguageMode::Auto, "en", "Level "},
        {LanguageMode::Auto, "de", "Level "},      {LanguageMode::English, "ru", "Level "},
        {LanguageMode::Russian, "en", "Уровень "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " " << c.device);
        LocalizationManager::Instance()->language = c.mode;
        device.language = c.device;
        EXPECT_EQ(LocalizationBase::GetText("Level"), c.expected);
    }
}

TEST_F(LocalizationTest, TheFirstRecordOfAKeyWinsAndAnUnknownKeyHasNoText) {
    LocalizationBase::Instance()->entries = {{"Level", "Первый", "First"},
                                             {"Level", "Второй", "Second"}};
    // No language is set in this test, so the English result rests on the defaults of the
    // fixture's device and of the manager.
    EXPECT_EQ(LocalizationBase::GetText("Level"), "First");
    EXPECT_EQ(LocalizationBase::GetText("Skip"), std::nullopt);
    EXPECT_EQ(LocalizationBase::GetText(""), std::nullopt);
}

TEST_F(LocalizationTest, AnElementWithAnEmptyTextLogsItsPath) {
    struct Case {
        std::vector<std::string> path;
        const char* rus;
        const char* eng;
        const char* logged;
    };
    const Case cases[] = {
        {{"Canvas", "Menu", "Title"}, "Меню", "", "Canvas/Menu/Title - Пустое поле локализации"},
        {{"Lonely"}, "", "Alone", "Lonely - Пустое поле локализации"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        engine::Log::Clear();
        LabelledElement(c.path, c.rus, c.eng);
        Step();
        // The whole log must be this one line. Nothing has removed the first round's element by
        // the second round, so an element that logged again in a later frame would fail here.
        EXPECT_EQ(engine::Log::Errors(), std::vector<std::string>{c.logged});
    }
}

TEST_F(LocalizationTest, AnElementShowsTheTextOfTheLanguageInUse) {
    device.language = "ru";
    engine::Label* followsDevice = LabelledElement({"Auto"}, "Играть", "Play");
    Step();
    EXPECT_EQ(followsDevice->text, "Играть");

    LocalizationManager::Instance()->language = LanguageMode::English;
    engine::Label* forced = LabelledElement({"Forced"}, "Играть", "Play");
    Step();
    EXPECT_EQ(forced->text, "Play");
    EXPECT_TRUE(engine::Log::Errors().empty());
}

using LocalizedSceneTest = GameFixture;

TEST_F(LocalizedSceneTest, ARussianDeviceShowsTheRussianLevelLabel) {
    // Set before Start, so that the level label is already made in Russian.
    device.language = "ru";
    Start();
    EXPECT_EQ(game::UIController::Instance()->levelLabel->text, "Уровень 1");
}

}  // namespace
