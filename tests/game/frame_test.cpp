#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>

#include "GameFixture.h"
#include "game/level/LevelGrids.h"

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
    using engine::FrameMesh;
    using engine::Mesh;
    EXPECT_EQ(count([](const FrameMesh& m) { return m.bevel; }), 20);
    EXPECT_EQ(count([](const FrameMesh& m) { return m.bevel && m.mesh == Mesh::Cube; }), 20);
    EXPECT_EQ(count([](const FrameMesh& m) { return m.fog; }), 10);
    EXPECT_EQ(count([](const FrameMesh& m) { return m.fog && m.mesh == Mesh::Pillar; }), 10);
    EXPECT_EQ(count([](const FrameMesh& m) { return m.castsShadow; }), 1);
    ASSERT_EQ(frame.shadows.size(), 1u);
    engine::Vector3 ball = Ball()->GetTransform().Position();
    // The shadow falls a little away from the light, near the ball's foot.
    EXPECT_NEAR(frame.shadows[0].x, ball.x, 0.5f);
    EXPECT_NEAR(frame.shadows[0].z, ball.z, 0.5f);
    auto skinned = std::find_if(frame.meshes.begin(), frame.meshes.end(),
                                [](const FrameMesh& m) { return m.castsShadow; });
    EXPECT_FALSE(skinned->skin.empty());
    EXPECT_GT(frame.floorShade.width, 0);
    EXPECT_FALSE(frame.ui.empty());
}

class EveryScreen;

// A way to one screen of the game from a fresh start.
struct Screen {
    const char* name;
    GameStartOptions options;
    std::function<void(EveryScreen&)> reach;
};

class EveryScreen
    : public GameFrameTest,
      public ::testing::WithParamInterface<std::tuple<int, const char*, engine::Vector2>> {
public:
    static const std::vector<Screen>& Screens() {
        static const std::vector<Screen> screens = {
            {"consent", {}, [](EveryScreen&) {}},
            {"main", {}, [](EveryScreen& t) { t.session->Press("acceptButton"); }},
            {"playing", {}, [](EveryScreen& t) { t.StartPlaying(); }},
            {"settings",
             {},
             [](EveryScreen& t) {
                 t.StartPlaying();
                 t.session->Press("settingsButton");
             }},
            {"won",
             {},
             [](EveryScreen& t) {
                 t.StartPlaying();
                 t.SolveFirstLevel();
                 t.session->RunFor(3);
             }},
            {"noVideo",
             {},
             [](EveryScreen& t) {
                 t.StartPlaying();
                 t.session->Press("skipButton");
             }},
            {"video",
             {.ads = true},
             [](EveryScreen& t) {
                 t.StartPlaying();
                 t.session->Press("skipButton");
             }},
            {"skipped",
             {.ads = true},
             [](EveryScreen& t) {
                 t.StartPlaying();
                 t.session->Press("skipButton");
                 t.session->RunFor(5.2);
             }},
            {"quit",
             {},
             [](EveryScreen& t) {
                 t.session->Press("acceptButton");
                 t.session->Step();
                 t.Role("quitPanel")->SetActive(true);
             }},
        };
        return screens;
    }

    // Starts the game in the parameters' language and screen size and goes to their screen;
    // returns the screen size.
    engine::Vector2 ReachScreen() {
        const auto& [index, language, size] = GetParam();
        const Screen& screen = Screens()[static_cast<std::size_t>(index)];
        device.language = language;
        backend.SetScreenSize(size);
        Start(screen.options);
        screen.reach(*this);
        session->RunFor(1.5);
        return size;
    }
};

// Every label on every screen lies inside its rectangle, in both languages and at a tall, a
// small and a wide window and a tall phone: the layout shrinks what would not fit, never below its
// floor; and no line grows too long to read on a wide window.
TEST_P(EveryScreen, EveryLabelFitsItsRectangle) {
    ReachScreen();
    const engine::Frame& frame = NextFrame();
    // A line of more than this many characters is hard to follow to its end.
    constexpr std::size_t kLongestLine = 80;
    int labels = 0;
    for (const engine::UiItem& item : frame.ui) {
        if (item.kind != engine::UiItemKind::Text) continue;
        ++labels;
        const engine::TextRun& run = item.text;
        EXPECT_LE(run.width * run.scale, item.rect.width + 0.5f) << run.text;
        EXPECT_LE(run.height * run.scale, item.rect.height + 0.5f) << run.text;
        std::istringstream lines(run.text);
        for (std::string line; std::getline(lines, line);) {
            std::size_t characters = std::count_if(line.begin(), line.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // UTF-8 lead bytes
            });
            EXPECT_LE(characters, kLongestLine) << line;
        }
    }
    EXPECT_GT(labels, 0);
}

// Where a text item's lines are drawn: aligned across its rectangle, centred up and down.
engine::Rect DrawnText(const engine::UiItem& item) {
    const engine::TextRun& run = item.text;
    float w = run.width * run.scale, h = run.height * run.scale;
    const engine::Rect& r = item.rect;
    float x = run.align == engine::TextAlign::Left    ? r.x
              : run.align == engine::TextAlign::Right ? r.x + r.width - w
                                                      : r.x + (r.width - w) * 0.5f;
    return {x, r.y + (r.height - h) * 0.5f, w, h};
}

// No two texts on a screen run into each other: the lines of each keep a few pixels clear of
// every other's.
TEST_P(EveryScreen, TextsKeepClearOfEachOther) {
    ReachScreen();
    const engine::Frame& frame = NextFrame();
    constexpr float kClear = 2;  // pixels each side
    // Texts a player sees: not faded out, nor under a nearly opaque shape drawn later.
    auto hidden = [&frame](std::size_t at) {
        engine::Rect t = DrawnText(frame.ui[at]);
        for (std::size_t k = at + 1; k < frame.ui.size(); ++k) {
            const engine::UiItem& over = frame.ui[k];
            if (over.kind == engine::UiItemKind::Shape && over.color[3] >= 0.9f &&
                over.rect.Contains({t.x, t.y}) &&
                over.rect.Contains({t.x + t.width, t.y + t.height}))
                return true;
        }
        return false;
    };
    std::vector<const engine::UiItem*> texts;
    for (std::size_t k = 0; k < frame.ui.size(); ++k) {
        const engine::UiItem& item = frame.ui[k];
        if (item.kind == engine::UiItemKind::Text && item.color[3] > 0.05f && !hidden(k))
            texts.push_back(&item);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        engine::Rect a = DrawnText(*texts[i]);
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            engine::Rect b = DrawnText(*texts[j]);
            bool apart =
                a.x + a.width + kClear <= b.x - kClear || b.x + b.width + kClear <= a.x - kClear ||
                a.y + a.height + kClear <= b.y - kClear || b.y + b.height + kClear <= a.y - kClear;
            EXPECT_TRUE(apart) << "\"" << texts[i]->text.text << "\" and \"" << texts[j]->text.text
                               << "\"";
        }
    }
}

// The relative luminance of a colour, and the contrast ratio of two, as the web's accessibility
// guidelines define them.
double Luminance(const std::array<double, 3>& c) {
    auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2]);
}

// Every text a player sees stands out from what is drawn behind its middle by at least the
// contrast large text needs (3:1).
TEST_P(EveryScreen, TextsStandOutFromWhatIsBehindThem) {
    ReachScreen();
    const engine::Frame& frame = NextFrame();
    auto over = [](std::array<double, 3> back, const std::array<float, 4>& c) {
        for (int k = 0; k < 3; ++k) back[k] = back[k] * (1 - c[3]) + c[k] * c[3];
        return back;
    };
    for (std::size_t i = 0; i < frame.ui.size(); ++i) {
        const engine::UiItem& text = frame.ui[i];
        if (text.kind != engine::UiItemKind::Text || text.color[3] < 0.5f) continue;
        engine::Vector2 middle = DrawnText(text).Center();
        engine::Color clear = frame.camera.clear;
        std::array<double, 3> back{clear.r, clear.g, clear.b};
        for (std::size_t k = 0; k < i; ++k) {
            const engine::UiItem& shape = frame.ui[k];
            if (shape.kind == engine::UiItemKind::Shape && shape.outline == 0 &&
                shape.softness == 0 && shape.rect.Contains(middle))
                back = over(back, shape.color);
        }
        double a = Luminance(over(back, text.color)), b = Luminance(back);
        EXPECT_GE((std::max(a, b) + 0.05) / (std::min(a, b) + 0.05), 3.0) << text.text.text;
    }
}

// Every button a player can reach takes a fingertip's touch: pressing up to 23 pixels from its
// centre each way still picks it, however small it is drawn at this size.
TEST_P(EveryScreen, EveryReachableButtonTakesAFingertip) {
    const engine::Vector2 size = ReachScreen();
    float scale = Role("playArea")
                      ->GetTransform()
                      .Parent()
                      ->GetGameObject()
                      .GetComponent<engine::Canvas>()
                      ->Scale(size);
    for (engine::Button* button : engine::Scene::Current().FindObjectsOfType<engine::Button>()) {
        engine::GameObject& object = button->GetGameObject();
        if (!object.ActiveInHierarchy() || !button->interactable) continue;
        engine::Vector2 centre =
            object.GetComponent<engine::RectTransform>()->CanvasRectOf(size).Center() * scale;
        if (engine::EventSystem::ElementAt(centre, size) != &object) continue;  // covered
        for (engine::Vector2 d : {engine::Vector2{23, 0}, {-23, 0}, {0, 23}, {0, -23}}) {
            EXPECT_EQ(engine::EventSystem::ElementAt(centre + d, size), &object)
                << object.name << " at " << d.x << "," << d.y << " px from its centre";
        }
    }
}

std::string ScreenCaseName(
    const ::testing::TestParamInfo<std::tuple<int, const char*, engine::Vector2>>& info) {
    std::ostringstream name;
    name << EveryScreen::Screens()[static_cast<std::size_t>(std::get<0>(info.param))].name << "_"
         << std::get<1>(info.param) << "_" << std::get<2>(info.param).x << "x"
         << std::get<2>(info.param).y;
    return name.str();
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, EveryScreen,
    ::testing::Combine(::testing::Range(0, static_cast<int>(EveryScreen::Screens().size())),
                       ::testing::Values("en", "ru"),
                       ::testing::Values(engine::Vector2{540, 960}, engine::Vector2{360, 640},
                                         engine::Vector2{1280, 720},
                                         engine::Vector2{1170, 2532})),  // a tall phone
    ScreenCaseName);

// The board's projected extent in pixels (y up): the wall cubes' corners through the camera.
engine::Rect ProjectedBoard(const engine::Frame& frame, engine::Vector2 screen) {
    float left = screen.x, right = 0, bottom = screen.y, top = 0;
    const engine::Mat4& viewProjection = frame.camera.viewProjection;
    for (const engine::FrameMesh& mesh : frame.meshes) {
        if (mesh.mesh != engine::Mesh::Cube) continue;
        for (int corner = 0; corner < 8; ++corner) {
            std::array<float, 4> local{(corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f,
                                       (corner & 4) ? 0.5f : -0.5f, 1};
            std::array<float, 4> world{0, 0, 0, 1}, clip{};
            for (int row = 0; row < 3; ++row) {
                for (int k = 0; k < 4; ++k)
                    world[row] += mesh.world[static_cast<std::size_t>(row * 4 + k)] * local[k];
            }
            for (int row = 0; row < 4; ++row) {
                for (int k = 0; k < 4; ++k) clip[row] += viewProjection.At(row, k) * world[k];
            }
            float x = (clip[0] / clip[3] + 1) * 0.5f * screen.x;
            float y = (clip[1] / clip[3] + 1) * 0.5f * screen.y;
            left = std::min(left, x), right = std::max(right, x);
            bottom = std::min(bottom, y), top = std::max(top, y);
        }
    }
    return {left, bottom, right - left, top - bottom};
}

// However tall or wide a built-in board and whatever the window's shape, the board stays below
// the level label and the win badge at the top, and inside the window's sides.
TEST_F(GameFrameTest, TheBoardClearsTheBadgeAtEveryShape) {
    const auto& levels = game::LevelRows();
    auto most = [&levels](auto&& measure) {
        auto found =
            std::max_element(levels.begin(), levels.end(),
                             [&](const auto& a, const auto& b) { return measure(a) < measure(b); });
        return static_cast<int>(found - levels.begin());
    };
    auto rows = [](const auto& level) { return static_cast<float>(level.size()); };
    auto columns = [](const auto& level) { return static_cast<float>(level[0].size()); };
    const int boards[] = {
        0,
        79,
        most(rows),
        most([&](const auto& level) { return rows(level) / columns(level); }),
        most([&](const auto& level) { return columns(level) - rows(level) / 100; }),
    };
    for (int index : boards) {
        for (engine::Vector2 screen : {engine::Vector2{540, 960}, engine::Vector2{360, 640},
                                       engine::Vector2{1280, 720}, engine::Vector2{390, 844}}) {
            SCOPED_TRACE("level index " + std::to_string(index) + " at " +
                         std::to_string(static_cast<int>(screen.x)) + "x" +
                         std::to_string(static_cast<int>(screen.y)));
            prefs.SetInt("Level", index);
            backend.SetScreenSize(screen);
            Start();
            engine::Rect board = ProjectedBoard(NextFrame(), screen);
            auto* badge = Role("winText")->GetComponent<engine::RectTransform>();
            float scale = Role("playArea")
                              ->GetTransform()
                              .Parent()
                              ->GetGameObject()
                              .GetComponent<engine::Canvas>()
                              ->Scale(screen);
            float badgeBottom = badge->CanvasRectOf(screen).y * scale;
            EXPECT_LT(board.y + board.height, badgeBottom);
            EXPECT_GE(board.x, 0);
            EXPECT_LE(board.x + board.width, screen.x);
        }
    }
}

// The consent screen's Russian title, too long for one line at the default window, breaks
// between its words.
TEST_F(GameFrameTest, TheRussianConsentTitleBreaksBetweenWords) {
    device.language = "ru";
    Start();
    session->RunFor(1.5);
    const engine::Frame& frame = NextFrame();
    const std::string title = "Ваша конфиденциальность";
    auto found = std::find_if(frame.ui.begin(), frame.ui.end(), [&title](const engine::UiItem& q) {
        std::string joined = q.text.text;
        std::replace(joined.begin(), joined.end(), '\n', ' ');
        return q.kind == engine::UiItemKind::Text && joined == title;
    });
    ASSERT_NE(found, frame.ui.end()) << "no title made of the words of \"" << title << "\"";
    EXPECT_NE(found->text.text.find('\n'), std::string::npos) << "on one line";
}

// On a phone taller than the window's 9:16 the consent screen's pieces keep their places around
// its middle rather than part towards its top and bottom edges.
TEST_F(GameFrameTest, TheConsentHoldsTogetherOnATallPhone) {
    Start();
    engine::Transform& panel = Role("consentPanel")->GetTransform();
    auto fromMiddle = [&panel](engine::Transform& piece, engine::Vector2 screen) {
        auto rectOf = [screen](engine::Transform& t) {
            return t.GetGameObject().GetComponent<engine::RectTransform>()->CanvasRectOf(screen);
        };
        return rectOf(piece).Center().y - rectOf(panel).Center().y;
    };
    ASSERT_GT(panel.ChildCount(), 3u);
    for (std::size_t i = 0; i < panel.ChildCount(); ++i) {
        engine::Transform& piece = *panel.GetChild(i);
        EXPECT_NEAR(fromMiddle(piece, {1170, 2532}), fromMiddle(piece, {540, 960}), 0.5f)
            << piece.GetGameObject().name;
    }
}

}  // namespace
