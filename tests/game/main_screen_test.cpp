/*
 * Drives the main screen through button presses and drags on a running session, then reads back
 * the panels, the level label and whether swipes are taken. Recorded events give the order of what
 * happened, so tests clear or count them around the action they check. Time is advanced by
 * stepping the session, 30 steps being half a second. The level index counts from 0, while the
 * label and analytics names count from 1.
 */
#include "GameFixture.h"

#include <string>

#include "engine/core/GameObject.h"
#include "game/level/LevelController.h"
#include "game/play/PlayerMove.h"
#include "game/play/WinController.h"
#include "game/ui/LocalizationBase.h"
#include "game/ui/UIController.h"

namespace {

using engine::MemoryAnalytics;
using engine::ProgressionStatus;
using game::UIController;

class MainScreenTest : public GameFixture {
protected:
    static bool Active(const engine::Ref<engine::GameObject>& object) {
        return object->ActiveInHierarchy();
    }
    static std::string LevelLabel() { return UIController::Instance()->levelLabel->text; }
    static bool SwipesOn() { return game::PlayerMove::Instance()->InputEnabled(); }

    // Steps only if the press went through, so a press that fails does not fail the test or use up
    // a frame.
    void AcceptConsent() {
        if (session->Press("acceptButton")) session->Step();
    }

    // Index of the first recorded event of this kind whose field `key` is `value`, or -1.
    int IndexOf(const std::string& event, const std::string& key, const std::string& value) const {
        // The kind is compared first, so the field is read only from events of that kind.
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i]["event"] == event && events[i][key] == value) return static_cast<int>(i);
        }
        return -1;
    }
};

TEST_F(MainScreenTest, TheLabelIsTheLevelTextAndTheNumber) {
    Start();
    EXPECT_EQ(LevelLabel(), "Level 1");

    // Without a "Level" text the label is the number alone.
    game::LocalizationBase::Instance()->entries.clear();
    game::LevelController::Instance()->RefreshLevelLabel();
    EXPECT_EQ(LevelLabel(), "1");
    UIController::Instance()->ShowWinPanel(true);
    EXPECT_EQ(LevelLabel(), "1");
}

TEST_F(MainScreenTest, TheWinPanelShowsOneGroupOrTheOther) {
    Start();
    UIController* ui = UIController::Instance();
    // Goes there and back, so each group must also be hidden when the other takes over, not just
    // shown.
    for (bool second : {true, false, true}) {
        SCOPED_TRACE(second);
        ui->ShowWinPanel(second);
        EXPECT_TRUE(Active(ui->winPanel));
        EXPECT_FALSE(Active(ui->playPanel));
        EXPECT_EQ(Active(ui->winPanelSecondGroup), second);
        EXPECT_EQ(Active(ui->winPanelFirstGroup), !second);
    }
}

TEST_F(MainScreenTest, SettingsOpensThePanelThenClicks) {
    for (bool soundOff : {false, true}) {
        SCOPED_TRACE(soundOff);
        if (soundOff) prefs.SetInt("Sound", 0);
        Start();
        StartPlaying();
        // Drops what starting up recorded, so both indices below belong to the press.
        events.clear();
        ASSERT_TRUE(session->Press("settingsButton"));
        session->Step();

        EXPECT_TRUE(Active(UIController::Instance()->settingsPanel));
        int panel = IndexOf("panel", "name", "SettingsPanel");
        int click = IndexOf("sound", "name", "button");
        ASSERT_GE(panel, 0);
        ASSERT_GE(click, 0);
        EXPECT_LT(panel, click);
        // The click is recorded even with sound off; only its muted field differs.
        EXPECT_EQ(events[static_cast<std::size_t>(click)]["muted"], soundOff);
    }
}

TEST_F(MainScreenTest, NextBringsThePlayPanelBackBeforeTheSwipes) {
    Start();
    AcceptConsent();
    UIController* ui = UIController::Instance();
    ASSERT_TRUE(session->Press("nextButton"));
    session->Step();
    EXPECT_FALSE(Active(ui->winPanel));
    EXPECT_FALSE(SwipesOn());

    // Counted from the frame of the press, the play panel returns at frame 30 (30/60 = 0.5 s) and
    // the swipes at frame 48 (48/60 = 0.8 s). The steps of 29 and 16 stop at frames 29 and 47, so
    // a delay shorter by one frame fails too.
    session->Step(29);
    EXPECT_FALSE(Active(ui->playPanel));
    session->Step();  // 0.5 s
    EXPECT_TRUE(Active(ui->playPanel));
    EXPECT_FALSE(SwipesOn());

    // A swipe while the panel is back but the swipes are not is dropped.
    session->Drag({40, 0});
    session->Step();
    EXPECT_TRUE(EventsNamed("paint").empty());
    session->Step(16);
    EXPECT_FALSE(SwipesOn());
    session->Step();  // 0.8 s
    EXPECT_TRUE(SwipesOn());
    session->Drag({40, 0});
    session->RunFor(0.6);
    EXPECT_FALSE(EventsNamed("paint").empty());
}

TEST_F(MainScreenTest, NextMovesOnOnlyAfterAWin) {
    Start();
    AcceptConsent();
    ASSERT_TRUE(session->Press("nextButton"));
    session->Step();
    session->RunFor(1.0);
    // Without a win, next only closes the panel and gives the swipes back: the counter, the board
    // and the analytics stay as they were.
    EXPECT_EQ(game::LevelController::Instance()->CurrentLevel(), 0);
    EXPECT_EQ(prefs.GetInt("Level"), 0);
    EXPECT_EQ(EventsNamed("board").size(), 1u);
    EXPECT_FALSE(Active(UIController::Instance()->winPanel));
    EXPECT_TRUE(SwipesOn());
    EXPECT_EQ(analytics.Events(),
              (std::vector<MemoryAnalytics::Event>{{ProgressionStatus::Start, "Level1"}}));

    // Called directly in place of painting the board. After it, the same press that kept level 1
    // above moves on to level 2.
    game::WinController::Instance()->CompleteLevel();
    session->RunFor(2.1);
    ASSERT_TRUE(session->Press("nextButton"));
    session->Step();
    session->RunFor(1.0);
    EXPECT_EQ(game::LevelController::Instance()->CurrentLevel(), 1);
    EXPECT_EQ(EventsNamed("board").size(), 2u);
    EXPECT_EQ(LevelLabel(), "Level 2");
    EXPECT_TRUE(SwipesOn());
    EXPECT_EQ(analytics.Events().back(),
              (MemoryAnalytics::Event{ProgressionStatus::Start, "Level2"}));
}

}  // namespace
