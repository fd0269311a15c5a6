/*
 * Drives a game session past the moment a level is won and checks what is stored at once, what
 * follows on a timer and which screens are showing in the end. The tests win by calling
 * WinController::CompleteLevel directly, then step the session and read the outcome from the
 * scene, the preferences, the analytics and the recorded events. Time passes only through Step and
 * RunFor, so the delays can be checked to the frame. CompleteLevel needs a started session, so
 * Start comes first.
 */
#include "GameFixture.h"

#include <cstdint>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/Animator.h"
#include "engine/ui/Ui.h"
#include "game/level/Cell.h"
#include "game/level/CreateMap.h"
#include "game/play/WinController.h"
#include "game/ui/UIController.h"

namespace {

using engine::MemoryAnalytics;
using engine::ProgressionStatus;
using game::UIController;
using game::WinController;

class WinSequenceTest : public GameFixture {
protected:
    static bool Active(const engine::Ref<engine::GameObject>& object) {
        return object->ActiveInHierarchy();
    }

    std::size_t SoundsNamed(const std::string& name) const {
        std::size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& e : EventsNamed("sound")) n += e["name"] == name;
        return n;
    }

    static std::size_t PaintedCells() {
        std::size_t n = 0;
        // A null entry in the cell list counts as unpainted, so the result can stay below the size
        // of the list.
        for (const auto& cell : game::CreateMap::Instance()->cells) n += cell && cell->IsPainted();
        return n;
    }

    engine::GameObject* Confetti() const { return session->GetScene().FindRoot("Confetti"); }
};

TEST_F(WinSequenceTest, CompletingALevelSavesAtOnceThenCelebratesAndShowsTheWinPanel) {
    Start();
    StartPlaying();
    UIController* ui = UIController::Instance();
    engine::GameObject* winText = ui->winText.Get();
    auto* label = winText->GetComponent<engine::Label>();
    label->color = {1, 0, 0, 1};  // as a previous win's fade would have left it
    // Drops what starting up recorded, so that the counts below belong to the win.
    events.clear();

    WinController::Instance()->CompleteLevel();
    // Read before any step is taken: the save and the analytics event must not wait for the
    // celebration.
    EXPECT_EQ(prefs.GetInt("Level"), 1);
    EXPECT_EQ(analytics.Events().back(),
              (MemoryAnalytics::Event{ProgressionStatus::Complete, "Level1"}));
    EXPECT_TRUE(WinController::Instance()->IsComplete());

    // Twelve steps make 0.2 s, so after eleven (about 0.183 s) nothing may show yet.
    session->Step(11);
    EXPECT_FALSE(winText->ActiveSelf());
    EXPECT_TRUE(Active(ui->playPanel));
    EXPECT_EQ(SoundsNamed("confetti"), 0u);
    EXPECT_EQ(Confetti(), nullptr);

    session->Step();  // 0.2 s
    EXPECT_TRUE(winText->ActiveInHierarchy());
    // The red left above is gone and the alpha is 0, so the fade starts from clear white.
    EXPECT_EQ(label->color, (engine::Color{1, 1, 1, 0}));
    EXPECT_EQ(winText->GetComponent<engine::Animator>()->FiredTriggers(),
              std::vector<std::string>{"show"});
    EXPECT_FALSE(Active(ui->playPanel));
    EXPECT_EQ(SoundsNamed("confetti"), 1u);
    ASSERT_NE(Confetti(), nullptr);
    EXPECT_FALSE(Active(ui->winPanel));

    // 12 + 107 = 119 steps is one short of 2 s; the next step is the 120th.
    session->Step(107);
    EXPECT_FALSE(Active(ui->winPanel));
    session->Step();  // 2 s
    EXPECT_TRUE(Active(ui->winPanel));
    EXPECT_TRUE(Active(ui->winPanelSecondGroup));
    EXPECT_FALSE(Active(ui->winPanelFirstGroup));

    // The confetti goes 3 s after it came, at 3.2 s.
    session->RunFor(1.1);
    // This is 3.1 s after the win and the next check 3.25 s after it, on either side of 3.2 s.
    EXPECT_NE(Confetti(), nullptr);
    session->RunFor(0.15);
    EXPECT_EQ(Confetti(), nullptr);

    EXPECT_TRUE(WinController::Instance()->IsComplete());
    EXPECT_EQ(EventsNamed("win").size(), 1u);
    EXPECT_EQ(prefs.GetInt("Level"), 1);
}

TEST_F(WinSequenceTest, OnlyLevelsAfterTheSixthAskForAnInterstitial) {
    struct Case {
        std::int32_t index;
        bool asks;
    };
    // The index counts from 0, so 5 is the sixth level and 6 the first that asks.
    for (Case c : {Case{0, false}, Case{5, false}, Case{6, true}}) {
        SCOPED_TRACE(c.index);
        // The cases share one set of preferences, so the one that leaves this key behind has to
        // come last.
        ASSERT_FALSE(prefs.Has("TimeLastAdsShown"));
        prefs.SetInt("Level", c.index);
        Start();
        WinController::Instance()->CompleteLevel();
        session->RunFor(2.5);
        EXPECT_EQ(prefs.Has("TimeLastAdsShown"), c.asks);
        EXPECT_EQ(prefs.GetInt("Level"), c.index + 1);
    }
}

TEST_F(WinSequenceTest, AGrantedSkipWinsAHalfPaintedBoardAndLeavesItUnpainted) {
    Start();
    StartPlaying();
    session->Drag({40, 0});
    session->RunFor(0.6);
    std::size_t painted = PaintedCells();
    // Both bounds matter: with nothing or everything painted, the comparison at the end would
    // prove little.
    ASSERT_GT(painted, 0u);
    ASSERT_LT(painted, game::CreateMap::Instance()->cells.size());
    std::size_t paints = EventsNamed("paint").size();

    // What the rewarded video's reward does.
    WinController::Instance()->CompleteLevel();
    EXPECT_EQ(prefs.GetInt("Level"), 1);
    EXPECT_EQ(analytics.Events().back(),
              (MemoryAnalytics::Event{ProgressionStatus::Complete, "Level1"}));
    session->RunFor(2.5);

    UIController* ui = UIController::Instance();
    EXPECT_TRUE(WinController::Instance()->IsComplete());
    EXPECT_TRUE(Active(ui->winText));
    EXPECT_EQ(SoundsNamed("confetti"), 1u);
    EXPECT_TRUE(Active(ui->winPanel));
    EXPECT_TRUE(Active(ui->winPanelSecondGroup));
    EXPECT_EQ(PaintedCells(), painted);
    EXPECT_EQ(EventsNamed("paint").size(), paints);
    EXPECT_EQ(EventsNamed("win").size(), 1u);
}

}  // namespace
