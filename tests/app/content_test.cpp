/*
 * Checks that content the game cannot use is refused with a useful message, mostly by damaging the
 * real scene in memory and loading the result. SceneText supplies the intact scene, Replaced and
 * the interface helpers built on it change one spot, and a table pairs each change with the words
 * its error must hold. The other tests go through real files, and the last through the built
 * program, to cover reading failures and the exit code.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/ContentLoader.h"
#include "app/GameProcess.h"
#include "support/ScopedTempDir.h"

namespace {

const std::filesystem::path kAssets = ROLLPAINT_ASSET_DIR;

// Read from disk on first use and kept for the later cases. Replaced takes its text by value, so
// edits never reach this shared copy.
const std::string& SceneText() {
    static const std::string text = apptest::ReadAll(kAssets / "scene.json");
    return text;
}

// The real scene with `from` replaced by `to` (which must occur).
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Only the first match changes, so from must be long enough to pick out the intended spot, as
    // the wall's name and layer do together.
    std::size_t at = text.find(from);
    // A piece that is not found fails the test here and the text comes back unchanged, which
    // points to the scene and the cases having drifted apart rather than to the loader.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string Repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The interface with `extra` as its first children.
std::string WithUiChildren(const std::string& extra) {
    // Has to match the file's spelling and spacing exactly. The real children follow the inserted
    // ones, so extra must end in a comma.
    const std::string ui = R"("ui": {"name": "Canvas", "children": [)";
    return Replaced(SceneText(), ui, ui + extra);
}

std::string NestedUi(int depth) {
    // Each opening piece is closed by one "]}": depth 2 gives {"name": "n", "children": [{"name":
    // "n", "children": []}]} and the comma that WithUiChildren needs.
    return WithUiChildren(Repeated(R"({"name": "n", "children": [)", depth) +
                          Repeated("]}", depth) + ",");
}

// Content that loads but would leave the game unwinnable, frozen or undefined, and content that
// cannot be read: each is refused with a message naming the file, the field and the problem.
TEST(ContentLoadTest, BadContentIsRefusedNamingTheField) {
    struct Case {
        const char* what;
        // A function rather than a string, so the text is built only when its case runs and a
        // failed replacement is reported under that case's name.
        std::function<std::string()> text;
        std::vector<std::string> message;  // parts the message must hold
    };
    // The lambdas hold this and wall by reference, so both must live until the loop below is done.
    const std::string ball = R"("ball": {"speed": 10})";
    const std::string wall = R"("name": "Wall", "layer": "wall",)";
    // The numbers fail at different stages. 1e999 is beyond even a double, so reading the number
    // itself overflows. 1e-40 and 1e308 fit a double, but the first is far below the allowed 1 and
    // the second above the largest float, about 3.4e38. 18446744073709551615 is 2^64 - 1, which
    // fits an unsigned 64-bit integer but no signed one.
    const Case cases[] = {
        {"a speed too large for any number",
         [&] { return Replaced(SceneText(), ball, R"("ball": {"speed": 1e999})"); },
         {"near field 'ball.speed'", "number overflow"}},
        {"a ball too slow to see move",
         [&] { return Replaced(SceneText(), ball, R"("ball": {"speed": 1e-40})"); },
         {"field 'ball.speed'", "from 1 to 1000"}},
        {"a speed that is not a number",
         [&] { return Replaced(SceneText(), ball, R"("ball": {"speed": "fast"})"); },
         {"field 'ball.speed'", "must be a number"}},
        {"a wall scale beyond a float",
         [&] { return Replaced(SceneText(), wall, wall + R"( "scale": [1e308, 1, 1],)"); },
         {"field 'templates.wall.scale'", "greater than 0"}},
        {"a cell collider of size 0",
         [&] { return Replaced(SceneText(), R"("size": [1, 1, 0.1])", R"("size": [1, 1, 0])"); },
         {"field 'templates.cell.collider.size'"}},
        {"a wall without a collider",
         [&] { return Replaced(SceneText(), R"(, "collider": {}})", "}"); },
         {"field 'templates.wall.collider'", "is missing"}},
        {"a seed beyond every signed integer",
         [&] { return Replaced(SceneText(), R"("seed": 3})", R"("seed": 18446744073709551615})"); },
         {"field 'templates.impact.particles.seed'", "whole number from 0"}},
        {"too many particles",
         [&] { return Replaced(SceneText(), R"("count": 14)", R"("count": 3000)"); },
         {"field 'templates.impact.particles.count'"}},
        {"a negative interstitial interval",
         [&] {
             return Replaced(SceneText(), R"("interstitialInterval": 120)",
                             R"("interstitialInterval": -1)");
         },
         {"field 'ads.interstitialInterval'"}},
        {"100,000 interface children",
         [] { return WithUiChildren(Repeated(R"({"name": "x"},)", 100000)); },
         {"more than 10000 objects"}},
        {"interface nested 1,000 deep", [] { return NestedUi(1000); }, {"deeper than 64"}},
        {"interface nested 20,000 deep", [] { return NestedUi(20000); }, {"deeper than 64"}},
        {"a missing role",
         [] { return Replaced(SceneText(), R"("role": "nextButton",)", ""); },
         {"field 'ui'", "no object has the role \"nextButton\""}},
        {"a misspelt role",
         [] { return Replaced(SceneText(), R"("role": "nextButton")", R"("role": "nextButon")"); },
         {"\"nextButon\" is not a role the game uses"}},
        {"a role given twice",
         [] { return Replaced(SceneText(), R"("role": "winText")", R"("role": "playArea")"); },
         {"\"playArea\" is already the role of 'ui.children[0]'"}},
        {"a role on an object without what it needs",
         [] {
             // Swaps two roles by way of the placeholder "@". Renaming directly would leave
             // levelLabel on two objects after the first step, and the next replacement could hit
             // the wrong one. After the swap each of the two roles is still given once, so the
             // error must come from the first child having no label, not from a missing or
             // repeated role.
             std::string t = Replaced(SceneText(), R"("role": "playArea")", R"("role": "@")");
             t = Replaced(t, R"("role": "levelLabel")", R"("role": "playArea")");
             return Replaced(t, R"("role": "@")", R"("role": "levelLabel")");
         },
         {"field 'ui.children[0]'", "the role \"levelLabel\" needs a \"label\""}},
        {"a missing sound file",
         [] { return Replaced(SceneText(), "sounds/glide.wav", "sounds/none.wav"); },
         {"field 'sounds[1].file'"}},
        {"a mesh no renderer draws",
         [] { return Replaced(SceneText(), R"("kind": "cube")", R"("kind": "cone")"); },
         {"field 'templates.wall.mesh.kind'",
          "must be one of cube, tile, sphere, pillar, not \"cone\""}},
        {"a language the game has no texts in",
         [] { return Replaced(SceneText(), R"("language": "auto")", R"("language": "fr")"); },
         {"field 'localization.language'", "must be one of auto, russian, english, not \"fr\""}},
        {"text cut short", [] { return SceneText().substr(0, 500); }, {"not valid JSON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            app::LoadContentText(c.text(), "scene.json", kAssets);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below, so it fails the test instead of passing for a refusal.
            ADD_FAILURE() << "loaded";
        } catch (const app::ContentError& e) {
            std::string message = e.what();
            EXPECT_TRUE(message.starts_with("scene.json: ")) << message;
            // The parts are looked for one by one, so the wording between them may change without
            // breaking a case.
            for (const std::string& part : c.message)
                EXPECT_NE(message.find(part), std::string::npos) << message;
        }
    }
}

// The file itself: gone, a folder, or not readable by this user.
TEST(ContentLoadTest, AFileThatCannotBeReadIsAContentError) {
    const support::ScopedTempDir temp("rollpaint-content");
    const std::filesystem::path& dir = temp.Path();
    struct Case {
        const char* what;
        // Puts the obstacle at the path where scene.json is expected; the missing case leaves that
        // path empty.
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"missing", [](const std::filesystem::path&) {}},
        {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }},
        {"unreadable",
         [](const std::filesystem::path& f) {
             std::ofstream(f) << SceneText();
             // The stream above is a temporary that closes at the end of its statement, so the
             // whole scene is written before the rights go. Its content is valid, which leaves
             // access as the only thing that can fail.
             std::filesystem::permissions(f, std::filesystem::perms::none);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Permissions do not bind the superuser.
        if (std::string(c.what) == "unreadable" && geteuid() == 0) continue;
        // Each case gets a folder of its own, so a file or folder left by one cannot stand in the
        // way of the next.
        std::filesystem::path sub = dir / c.what;
        std::filesystem::create_directories(sub);
        c.make(sub / "scene.json");
        try {
            app::LoadContent(sub);
            ADD_FAILURE() << "loaded";
        } catch (const app::ContentError& e) {
            // The message must give the full path here, while the cases loaded from memory expect
            // the bare name they passed in.
            EXPECT_NE(
                std::string(e.what()).find((sub / "scene.json").string() + ": cannot be read"),
                std::string::npos)
                << e.what();
        }
    }
}

// The game says so and exits 1, whatever the problem.
TEST(ContentLoadTest, TheGameExitsOneWithTheMessage) {
    const support::ScopedTempDir temp("rollpaint-content-run");
    const std::filesystem::path& dir = temp.Path();
    std::filesystem::create_directories(dir / "assets");
    // Nesting this deep could exhaust the stack of code that recurses once a level. Such a crash
    // would end the game by a signal, and the run would report 128 plus the signal's number, 139
    // for a segmentation fault on Linux, instead of 1.
    std::ofstream(dir / "assets" / "scene.json") << NestedUi(20000);
    apptest::GameRun run =
        apptest::RunGame({"--headless", "--frames", "1", "--data-dir", (dir / "data").string()},
                         dir, dir / "assets");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("scene.json: nests objects and lists deeper than 64 levels"),
              std::string::npos)
        << run.err;
}

}  // namespace
