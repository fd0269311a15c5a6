#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "GameFixture.h"
#include "engine/loop/Input.h"
#include "engine/ui/Ui.h"
#include "game/level/LevelController.h"
#include "game/level/LevelDB.h"
#include "game/level/solver/Solver.h"
#include "game/play/KeyboardInput.h"
#include "game/play/PlayerMove.h"

namespace {

using engine::Key;

// The real game driven by keys alone, as a keyboard or gamepad player would.
class KeysTest : public GameFixture {
protected:
    // On level 1, ball ready, with ads (online unless told) or without.
    void Play(GameStartOptions options = {.ads = true}) {
        Start(options);
        StartPlaying();
    }

    void Key(engine::Key key, int frames = 1) {
        session->PressKey(key);
        session->Step(frames);
    }

    bool Shows(std::string_view role) const {
        engine::GameObject* o = Role(role);
        return o && o->ActiveInHierarchy();
    }

    static game::KeyboardInput* Keys() {
        auto found = engine::Scene::Current().FindObjectsOfType<game::KeyboardInput>();
        return found.empty() ? nullptr : found.front();
    }

    std::string LabelOf(std::string_view role, const char* child) const {
        engine::Transform* t = Role(role)->GetTransform().Find(child);
        return t ? t->GetGameObject().GetComponent<engine::Label>()->text : "";
    }
};

// While something lies over the board, direction keys paint nothing; on the bare board they roll.
TEST_F(KeysTest, DirectionKeysReachTheBallOnlyWhenNothingCoversTheBoard) {
    struct Case {
        const char* cover;
        std::function<void()> open;
        bool rolls;
    };
    const Case cases[] = {
        {"nothing", [] {}, true},
        {"settings panel", [this] { ASSERT_TRUE(session->Press("settingsButton")); }, false},
        {"quit question", [this] { Key(Key::Back); }, false},
        {"rewarded video",
         [this] {
             ASSERT_TRUE(session->Press("skipButton"));
             session->Step(3);
             ASSERT_TRUE(ads->CurrentlyShowing());
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cover);
        Play();
        c.open();
        session->Step();
        std::size_t before = EventsNamed("paint").size();
        for (engine::Key k : {Key::Right, Key::Down, Key::Left, Key::Up}) Key(k, 40);
        EXPECT_EQ(EventsNamed("paint").size() > before, c.rolls);
    }
}

// Back closes what is on top where it may be closed; an ad that cannot be closed yet keeps it.
TEST_F(KeysTest, BackClosesTheTopScreenAndNeverQuitsFromOne) {
    Play();
    ASSERT_TRUE(session->Press("settingsButton"));
    session->Step();
    Key(Key::Back);
    EXPECT_FALSE(Shows("settingsPanel"));
    EXPECT_FALSE(Shows("quitPanel"));

    GameStartOptions slowClose{.ads = true};
    slowClose.adSettings.closeDelaySeconds = 3;
    Play(slowClose);
    ASSERT_TRUE(session->Press("skipButton"));
    session->Step(3);
    ASSERT_TRUE(ads->CurrentlyShowing());
    Key(Key::Back, 3);
    EXPECT_TRUE(ads->CurrentlyShowing()) << "closed before its close control showed";
    EXPECT_FALSE(Shows("quitPanel"));
    session->RunFor(3.1);
    ASSERT_TRUE(Shows("adClose"));
    Key(Key::Back, 3);
    EXPECT_FALSE(ads->CurrentlyShowing());
    EXPECT_EQ(device.quitCount, 0);
}

// Only the bare board asks before quitting: Escape answers no, Enter yes.
TEST_F(KeysTest, BackOnTheBareBoardAsksBeforeQuitting) {
    Play();
    Key(Key::Back);
    ASSERT_TRUE(Shows("quitPanel"));
    Key(Key::Back);
    EXPECT_FALSE(Shows("quitPanel"));
    EXPECT_EQ(device.quitCount, 0);
    Key(Key::Back);
    Key(Key::Confirm);
    EXPECT_EQ(device.quitCount, 1);
}

TEST_F(KeysTest, EnterAcceptsTheConsentScreen) {
    Start();
    ASSERT_TRUE(Shows("consentPanel"));
    Key(Key::Confirm);
    EXPECT_FALSE(Shows("consentPanel"));
    Key(Key::Confirm, 60);  // the win panel's Play
    EXPECT_TRUE(Shows("playPanel"));
}

// The focus keys walk the buttons of the top screen, the ring follows, and Enter presses the
// focused one.
TEST_F(KeysTest, FocusMovesBetweenTheTopScreensButtonsAndEnterPressesIt) {
    Play();
    Key(Key::Settings);
    ASSERT_TRUE(Shows("settingsPanel"));
    game::KeyboardInput* keys = Keys();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->Focused(), nullptr);
    EXPECT_FALSE(Shows("focusRing"));
    Key(Key::NextFocus);
    engine::Button* first = keys->Focused();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first->GetGameObject(), Role("closeSettingsButton"));
    EXPECT_TRUE(Shows("focusRing"));
    EXPECT_EQ(Role("focusRing")->GetTransform().Parent(), &first->GetTransform());
    Key(Key::Right);
    EXPECT_EQ(&keys->Focused()->GetGameObject(), Role("soundButton"));
    Key(Key::PreviousFocus);
    Key(Key::Confirm);
    EXPECT_FALSE(Shows("settingsPanel"));
    EXPECT_FALSE(Shows("focusRing"));
}

// S means both "down" and "settings": on the live board it rolls the ball and opens nothing.
TEST_F(KeysTest, TheSettingsKeyGivesWayToARollInTheSameFrame) {
    Play();
    session->PressKey(Key::Down);
    session->PressKey(Key::Settings);
    session->Step(40);
    EXPECT_FALSE(Shows("settingsPanel"));
    EXPECT_FALSE(EventsNamed("paint").empty());
    Key(Key::Settings);
    EXPECT_TRUE(Shows("settingsPanel"));
}

engine::Key KeyOf(game::levels::Dir d) {
    switch (d) {
    case game::levels::Dir::Right: return Key::Right;
    case game::levels::Dir::Left: return Key::Left;
    case game::levels::Dir::Up: return Key::Up;
    case game::levels::Dir::Down: return Key::Down;
    }
    return Key::Right;
}

// A player with only a keyboard (or a gamepad, whose buttons arrive as the same keys) gets from
// the consent screen to level 10, past the ads that come between levels, and out of the game.
TEST_F(KeysTest, KeysAloneGetFromConsentToLevelTenAndOut) {
    Start({.ads = true});
    const int target = 9;  // level 10, counted from 0
    std::vector<game::levels::Dir> moves;
    int movesFor = -1;
    std::size_t next = 0;
    int adsClosed = 0;
    for (int frame = 0; frame < 60 * 60 * 10; ++frame) {
        game::LevelController* levels = game::LevelController::Instance();
        game::PlayerMove* ball = game::PlayerMove::Existing();
        if (levels && levels->CurrentLevel() == target && ball && ball->InputEnabled()) break;
        if (ads->CurrentlyShowing()) {
            // Back closes an ad once its close control shows.
            if (ads->CurrentlyShowing()->closable) {
                Key(Key::Back);
                adsClosed += ads->CurrentlyShowing() ? 0 : 1;
                continue;
            }
        } else if (Shows("consentPanel") || Shows("nextButton")) {
            Key(Key::Confirm, 10);
            continue;
        } else if (levels && ball && ball->InputEnabled() && !ball->isMoving) {
            if (movesFor != levels->CurrentLevel()) {
                movesFor = levels->CurrentLevel();
                int slot = movesFor % static_cast<int>(game::LevelDB::Instance()->levels.size());
                moves = game::levels::Solve(game::LevelDB::Instance()->GetLevel(slot));
                next = 0;
            }
            if (next < moves.size()) {
                Key(KeyOf(moves[next++]));
                continue;
            }
        }
        session->Step();
    }
    ASSERT_EQ(game::LevelController::Instance()->CurrentLevel(), target);
    EXPECT_GT(adsClosed, 0) << "no interstitial came between the levels";
    EXPECT_EQ(EventsNamed("win").size(), 9u) << "every level won by its own rolls, none skipped";

    Key(Key::Back);
    ASSERT_TRUE(Shows("quitPanel"));
    Key(Key::Confirm);
    EXPECT_EQ(device.quitCount, 1);
}

// With no video to show the request says so, its one button centred; once one loads it offers it
// again beside that button, and watching it then skips the level.
TEST_F(KeysTest, ARequestWithoutAVideoSaysSoAndCanBeRetried) {
    auto centreX = [this](const char* role) {
        engine::Rect r =
            Role(role)->GetComponent<engine::RectTransform>()->CanvasRectOf(backend.ScreenSize());
        return r.Center().x;
    };
    Play({.ads = false});
    ASSERT_TRUE(session->Press("skipButton"));
    session->Step(2);
    ASSERT_TRUE(Shows("requestPanel"));
    EXPECT_EQ(LabelOf("requestPanel", "Text"), "No video available right now");
    EXPECT_FALSE(Shows("watchButton"));
    EXPECT_NEAR(centreX("Close"), centreX("requestPanel"), 0.5f);

    device.language = "ru";
    Play();
    ASSERT_TRUE(session->Press("skipButton"));
    session->RunFor(1.0);
    ASSERT_TRUE(ads->CurrentlyShowing());
    ads->CloseShowing();
    ASSERT_TRUE(RunUntil([this] { return Shows("watchButton"); }, 5.0));
    EXPECT_EQ(LabelOf("requestPanel", "Text"),
              "Посмотрите короткое видео, чтобы пропустить уровень");
    EXPECT_LT(centreX("Close"), centreX("requestPanel"));
    EXPECT_NEAR(centreX("Close") + centreX("watchButton"), 2 * centreX("requestPanel"), 0.5f);
    EXPECT_TRUE(EventsNamed("win").empty());
    ASSERT_TRUE(session->Press("watchButton"));
    ASSERT_TRUE(RunUntil([this] { return !EventsNamed("win").empty(); }, 7.0));
}

}  // namespace
