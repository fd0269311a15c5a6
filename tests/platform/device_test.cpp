/*
 * Tests the desktop side of the platform layer: date and time text for two cultures, the language
 * taken from environment variables, starting other programs, and the DesktopDevice that offers
 * such services to the engine, along with the scripted TestDevice. Many tests walk a table of
 * cases and use SCOPED_TRACE to name the failing one. Clock, environment lookup and URL opener are
 * passed in as functions, so a test can fix their answers and record calls. The spawning tests
 * start real programs that run on their own, so they poll the file system for the effect. Log is
 * shared by the whole process and has to be cleared before errors are counted.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/CultureTime.h"
#include "engine/services/Log.h"
#include "platform/desktop/ComposeTable.h"
#include "platform/desktop/DesktopDevice.h"
#include "platform/desktop/SystemLanguage.h"
#include "platform/desktop/UrlOpener.h"
#include "support/ScopedEnv.h"
#include "support/ScopedTempDir.h"
#include "support/TestDevice.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Time parts left out are zero, so At(2026, 5, 5, 10) is ten o'clock sharp.
LocalDateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return LocalDateTime{year, month, day, hour, minute, second};
}

// Labels the cases in failure messages.
std::string Show(const LocalDateTime& v) { return FormatGeneral(v, Culture::RuRU); }

// --- Culture date and time text ---

TEST(CultureTimeTest, FormatsAndParsesBackInBothCultures) {
    struct Case {
        LocalDateTime value;
        const char* enUs;
        const char* ruRu;
    };
    // In en-US the month, day and hour lose their leading zero while minutes and seconds keep two
    // digits; ru-RU pads them all. Both write the year with four digits, so 999 becomes 0999. On
    // the 12-hour clock, hour 0 is 12 AM and hour 12 is 12 PM.
    const Case cases[] = {
        {At(2026, 12, 29, 22, 14, 54), "12/29/2026 10:14:54 PM", "29.12.2026 22:14:54"},
        {At(2027, 1, 5, 0, 3, 9), "1/5/2027 12:03:09 AM", "05.01.2027 00:03:09"},
        {At(2027, 1, 5, 11, 59, 59), "1/5/2027 11:59:59 AM", "05.01.2027 11:59:59"},
        {At(2027, 1, 5, 12, 0, 0), "1/5/2027 12:00:00 PM", "05.01.2027 12:00:00"},
        {At(2027, 1, 5, 23, 59, 59), "1/5/2027 11:59:59 PM", "05.01.2027 23:59:59"},
        {At(2024, 2, 29, 1, 2, 3), "2/29/2024 1:02:03 AM", "29.02.2024 01:02:03"},
        {At(2000, 2, 29, 13, 0, 0), "2/29/2000 1:00:00 PM", "29.02.2000 13:00:00"},
        {At(999, 10, 10, 9, 9, 9), "10/10/0999 9:09:09 AM", "10.10.0999 09:09:09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ruRu);
        EXPECT_EQ(FormatGeneral(c.value, Culture::EnUS), c.enUs);
        EXPECT_EQ(FormatGeneral(c.value, Culture::RuRU), c.ruRu);
        // Parsing must give back the exact value, which ties the two functions together: a change
        // to one format needs the same change in the other.
        EXPECT_EQ(ParseGeneral(c.enUs, Culture::EnUS), c.value);
        EXPECT_EQ(ParseGeneral(c.ruRu, Culture::RuRU), c.value);
    }
}

TEST(CultureTimeTest, EnUsTakesOtherSpacesAndLowerCaseBeforeTheMarker) {
    struct Case {
        const char* text;
        LocalDateTime expected;
    };
    // The marker may follow a plain space, a no-break space (U+00A0) or a narrow no-break space
    // (U+202F), in either letter case. In the last case 12:03:09 am must still become hour 0.
    const Case cases[] = {
        {"12/29/2026 10:14:54\u00A0PM", At(2026, 12, 29, 22, 14, 54)},
        {"12/29/2026 10:14:54\u202FPM", At(2026, 12, 29, 22, 14, 54)},
        {"12/29/2026 10:14:54 pm", At(2026, 12, 29, 22, 14, 54)},
        {"1/5/2027 12:03:09\u202Fam", At(2027, 1, 5, 0, 3, 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseGeneral(c.text, Culture::EnUS), c.expected);
    }
}

TEST(CultureTimeTest, RejectsMalformedOrImpossibleText) {
    struct Case {
        const char* text;
        Culture culture;
    };
    // Beyond text of the other culture, these cover values out of range, days the month lacks,
    // wrong padding and stray characters. 1900 divides by 100 but not by 400, so it has no 29
    // February. Padding is strict both ways: en-US refuses "01/05" and ru-RU refuses "5.1". The
    // no-break space accepted before the marker is refused between date and time, and nothing may
    // come before or after the text.
    const Case cases[] = {
        {"", Culture::EnUS},
        {"", Culture::RuRU},
        {"29.12.2026 22:14:54", Culture::EnUS},
        {"12/29/2026 10:14:54 PM", Culture::RuRU},
        {"13/1/2026 1:00:00 AM", Culture::EnUS},
        {"01.13.2026 00:00:00", Culture::RuRU},
        {"2/30/2024 1:00:00 AM", Culture::EnUS},
        {"30.02.2024 00:00:00", Culture::RuRU},
        {"2/29/2023 1:00:00 AM", Culture::EnUS},
        {"29.02.1900 00:00:00", Culture::RuRU},
        {"4/31/2026 1:00:00 AM", Culture::EnUS},
        {"01.01.2026 24:00:00", Culture::RuRU},
        {"01.01.2026 23:60:00", Culture::RuRU},
        {"01.01.2026 23:59:60", Culture::RuRU},
        {"01.01.0000 00:00:00", Culture::RuRU},
        {"1/1/2026 13:00:00 PM", Culture::EnUS},
        {"1/1/2026 0:00:00 AM", Culture::EnUS},
        {"1/1/2026 12:00:00", Culture::EnUS},
        {"1/1/2026 12:00:00 XM", Culture::EnUS},
        {"01/05/2027 12:03:09 AM", Culture::EnUS},
        {"5.1.2027 00:03:09", Culture::RuRU},
        {"1/1/26 12:00:00 AM", Culture::EnUS},
        {"1/1/2026 12:00:00  AM", Culture::EnUS},
        {"1/1/2026\u00A012:00:00 AM", Culture::EnUS},
        {"12/29/2026 10:14:54 PMx", Culture::EnUS},
        {"12/29/2026 10:14:54 PM ", Culture::EnUS},
        {"29.12.2026 22:14:54\n", Culture::RuRU},
        {"29.12.2026 22:14:541", Culture::RuRU},
        {" 29.12.2026 22:14:54", Culture::RuRU},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseGeneral(c.text, c.culture), std::nullopt);
    }
}

TEST(CultureTimeTest, SecondsBetweenCountsNaiveCivilTime) {
    struct Case {
        LocalDateTime from;
        LocalDateTime to;
        std::int64_t seconds;
    };
    // No zone or daylight saving is involved, so a day is 86400 seconds. From 28 February to 1
    // March is two days in 2024 and one in 2023. 1970 to 2000 is 30 * 365 + 7 leap days = 10957
    // days, or 946684800 seconds.
    const Case cases[] = {
        {At(2026, 5, 5, 10), At(2026, 5, 5, 10), 0},
        {At(2026, 1, 31, 23, 59, 0), At(2026, 2, 1, 0, 1, 0), 120},
        {At(2026, 1, 31, 23, 59, 0), At(2026, 2, 1, 0, 1, 1), 121},
        {At(2026, 12, 31, 23, 59, 59), At(2027, 1, 1, 0, 0, 0), 1},
        {At(2024, 2, 28, 12), At(2024, 3, 1, 12), 2 * 86400},
        {At(2023, 2, 28, 12), At(2023, 3, 1, 12), 86400},
        {At(1900, 1, 1), At(1901, 1, 1), 365 * 86400},
        {At(2000, 1, 1), At(2001, 1, 1), 366 * 86400},
        {At(1970, 1, 1), At(2000, 1, 1), 946684800},
        {At(2027, 1, 1, 0, 1, 0), At(2026, 12, 31, 23, 59, 0), -120},
    };
    // AddSeconds has to undo SecondsBetween in both directions, including for the pair whose
    // difference is negative.
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.from) + " -> " + Show(c.to));
        EXPECT_EQ(SecondsBetween(c.from, c.to), c.seconds);
        EXPECT_EQ(AddSeconds(c.from, c.seconds), c.to);
        EXPECT_EQ(AddSeconds(c.to, -c.seconds), c.from);
    }
}

TEST(CultureTimeTest, FromTimeTReadsTheLocalZone) {
    {
        support::ScopedEnv tz("TZ", "UTC0");
        // The C library keeps its own copy of the zone, so a changed TZ counts for certain only
        // after tzset.
        tzset();
        EXPECT_EQ(FromTimeT(946684800), At(2000, 1, 1, 0, 0, 0));
        // The last second of a leap day: one more would be 1 March 2024.
        EXPECT_EQ(FromTimeT(1709251199), At(2024, 2, 29, 23, 59, 59));
        // The sign in a POSIX TZ string counts hours west of Greenwich, so -3 means three hours
        // ahead of UTC and midnight reads as 03:00.
        tz.Set("EAST-3");
        tzset();
        EXPECT_EQ(FromTimeT(946684800), At(2000, 1, 1, 3, 0, 0));
    }
    // Runs after tz has left its scope, so the library drops the test zone before later tests ask
    // for local time.
    tzset();
}

// --- System language ---

TEST(SystemLanguageTest, FollowsTheGettextLookupOrder) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        const char* expected;
    };
    // The order is LANGUAGE, LC_ALL, LC_MESSAGES, LANG. An empty value, a list of bare colons or a
    // value with no language before its dot counts as unset, and the search goes on. C and POSIX
    // do end the search and mean "en", even when LANG names another language. Of a locale name the
    // part before the region, encoding or modifier remains, in lower case: "RU_ru" gives "ru".
    const Case cases[] = {
        {{}, "en"},
        {{{"LANG", "ru_RU.UTF-8"}}, "ru"},
        {{{"LANG", "en_GB"}}, "en"},
        {{{"LANG", "de"}}, "de"},
        {{{"LANG", "RU_ru"}}, "ru"},
        {{{"LANG", "sr_RS@latin"}}, "sr"},
        {{{"LANG", "pt-BR"}}, "pt"},
        {{{"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "ru_RU.UTF-8"}}, "fr"},
        {{{"LC_ALL", "de_DE@euro"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "ru_RU"}}, "de"},
        {{{"LANGUAGE", "ru:en"}, {"LC_ALL", "de_DE"}}, "ru"},
        {{{"LANGUAGE", "::uk_UA:en"}, {"LANG", "de_DE"}}, "uk"},
        {{{"LANGUAGE", ":"}, {"LANG", "ru_RU"}}, "ru"},
        {{{"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "ru_RU"}}, "ru"},
        {{{"LC_ALL", "C"}, {"LANG", "ru_RU"}}, "en"},
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "ru_RU"}}, "en"},
        {{{"LANG", "POSIX"}}, "en"},
        {{{"LANG", "POSIX.UTF-8"}}, "en"},
        {{{"LANGUAGE", "C"}, {"LANG", "ru_RU"}}, "en"},
        {{{"LC_ALL", ".UTF-8"}, {"LANG", "ru_RU"}}, "ru"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& [name, value] : c.env) trace += name + "=" + value + " ";
        SCOPED_TRACE(trace);
        // Gives null for a missing name, as std::getenv does, which keeps "not set" apart from
        // "set but empty". The returned pointer belongs to the case's map, which outlives the
        // call.
        const auto getenv = [&c](const char* name) -> const char* {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(LanguageFromEnvironment(getenv), c.expected);
    }
}

TEST(SystemLanguageTest, OnlyRussianGetsTheRussianCulture) {
    // Ukrainian and an empty language fall to en-US as well; there is no match by related
    // language.
    EXPECT_EQ(CultureFromLanguage("ru"), Culture::RuRU);
    for (const char* lang : {"en", "de", "uk", ""}) {
        EXPECT_EQ(CultureFromLanguage(lang), Culture::EnUS) << lang;
    }
}

// --- Spawning ---

// An argument that a shell would split, expand or run.
constexpr const char* kAwkwardName = "a b;c $(touch pwned) `x` 'q' \"d\" &e|f\\g";

// True when this process has a child that has ended but was not reaped. Leaves it waitable.
bool HasZombieChild() {
    // Must start zeroed: when children exist but none has ended, waitid succeeds under WNOHANG and
    // a zero si_pid is the sign of that.
    siginfo_t info{};
    if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1) return false;  // no children
    return info.si_pid != 0;
}

// Checks the condition before the deadline, so it is tried at least once, then again about every 5
// ms for up to 10 seconds. The steady clock keeps the limit unaffected by changes to the system
// time. A timeout returns false, leaving the caller to fail the test.
template <typename Predicate> bool WaitFor(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Directory order is unspecified. The callers expect a single entry; comparing more would need
// sorting first.
std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    return names;
}

class SpawnTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests may rely on the
        // program being there.
        if (!fs::exists("/usr/bin/touch")) GTEST_SKIP() << "needs /usr/bin/touch";
        // Holds just what the started programs write. The xdg-open link goes into dir_ itself and
        // so does not appear among the entries.
        fs::create_directory(dir_ / "out");
        Log::Clear();
    }

    support::ScopedTempDir temp_{"rollpaint-spawn"};
    const fs::path dir_ = temp_.Path();
};

TEST_F(SpawnTest, PassesAnAwkwardArgumentVerbatimAndReapsTheChild) {
    // The name has no slash, so the awkward text is one path component and touch can create it as
    // a single file.
    const fs::path target = dir_ / "out" / kAwkwardName;
    ASSERT_TRUE(SpawnDetached({"/usr/bin/touch", target.string()}));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(target); }));
    // A single entry with the exact name shows that the argument was not split into several files.
    EXPECT_EQ(Entries(dir_ / "out"), std::vector<std::string>{kAwkwardName});
    // Reaping happens some time after the file appears, hence the polling. A child nobody waits
    // for would stay a zombie and time out here.
    EXPECT_TRUE(WaitFor([] { return !HasZombieChild(); }));
    EXPECT_TRUE(Log::Errors().empty());
}

TEST_F(SpawnTest, OpenUrlInBrowserHandsTheUrlToXdgOpenFromPath) {
    // An xdg-open that records its argument as a file name.
    fs::create_symlink("/usr/bin/touch", dir_ / "xdg-open");
    const fs::path target = dir_ / "out" / kAwkwardName;
    {
        // PATH holds just the test folder, so the xdg-open that is found must be the link, which
        // runs touch on its argument.
        support::ScopedEnv path("PATH", dir_.c_str());
        // The target is a file path and not a web address: this function hands on what it is
        // given, and the filtering is tested on DesktopDevice::OpenUrl below.
        OpenUrlInBrowser(target.string());
    }

    ASSERT_TRUE(WaitFor([&] { return fs::exists(target); }));
    EXPECT_EQ(Entries(dir_ / "out"), std::vector<std::string>{kAwkwardName});
    EXPECT_TRUE(Log::Errors().empty());
}

TEST_F(SpawnTest, TheEmptyComposeTableStaysInThisProcess) {
    support::ScopedEnv table("XCOMPOSEFILE", nullptr);
    // What a started program finds in XCOMPOSEFILE, as the text of a file.
    int run = 0;
    const auto childSees = [&]() -> std::string {
        // A new file name for each call, so the second call cannot find the first one's answer.
        const fs::path seen = dir_ / "out" / std::to_string(++run);
        // The argument after the script becomes $0, which is the path to write. The text goes to a
        // .part file first and is renamed when complete, so the reader cannot catch it half
        // written. "${XCOMPOSEFILE-unset}" prints "unset" for a missing variable but nothing for
        // an empty one, which keeps those two apart.
        EXPECT_TRUE(SpawnDetached({"/bin/sh", "-c",
                                   R"(printf %s "${XCOMPOSEFILE-unset}" > "$0.part" && )"
                                   R"(mv "$0.part" "$0")",
                                   seen.string()}));
        if (!WaitFor([&] { return fs::exists(seen); })) return "(nothing written)";
        std::ifstream in(seen);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    UseEmptyComposeTable();
    EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/dev/null");
    // This process still has /dev/null in the variable, so SpawnDetached must take it out of the
    // child's environment.
    EXPECT_EQ(childSees(), "unset");

    // A table the player chose is theirs, here and in what the game starts.
    table.Set("/home/player/.XCompose");
    UseEmptyComposeTable();
    EXPECT_STREQ(std::getenv("XCOMPOSEFILE"), "/home/player/.XCompose");
    // Shows that a child loses the variable just when the empty table was put there, not in
    // general.
    EXPECT_EQ(childSees(), "/home/player/.XCompose");
}

TEST(SpawnFailureTest, ReportsFalseAndLogsOneLine) {
    // A name not found through PATH, a path that does not exist, no arguments at all, and an empty
    // program name.
    const std::vector<std::vector<std::string>> cases = {
        {"rollpaint-no-such-program", "arg"},
        {"/nonexistent/dir/program"},
        {},
        {""},
    };
    for (const auto& argv : cases) {
        // front() on an empty vector is undefined, so the empty case needs its own label; the
        // check further down is guarded for the same reason.
        SCOPED_TRACE(argv.empty() ? "(empty)" : argv.front());
        Log::Clear();
        EXPECT_FALSE(SpawnDetached(argv));
        ASSERT_EQ(Log::Errors().size(), 1u);
        if (!argv.empty() && !argv.front().empty()) {
            // The message has to name the program that could not be started.
            EXPECT_NE(Log::Errors().front().find(argv.front()), std::string::npos);
        }
    }
    Log::Clear();
}

// --- Devices ---

TEST(DesktopDeviceTest, RandomSequenceIsFixedBySeed) {
    const auto clock = [] { return 0.0; };
    DesktopDevice a(2024, "en", clock);
    DesktopDevice b(2024, "en", clock);
    DesktopDevice other(2025, "en", clock);

    // Worked out independently from the mt19937 definition and Lemire's reduction, so a switch to
    // a library distribution (which differs between standard libraries) shows here.
    const std::vector<int> expectedSmall = {5, 7, 6, 7, 1, 5, 0, 8};
    // The upper bound is exclusive, so RandomRange(-1000, 1000) can give -1000 but not 1000.
    const std::vector<int> expectedWide = {-590, 974, -788, -926};
    std::vector<int> small;
    std::vector<int> wide;
    for (int i = 0; i < 8; ++i) small.push_back(a.RandomRange(0, 10));
    for (int i = 0; i < 4; ++i) wide.push_back(a.RandomRange(-1000, 1000));
    EXPECT_EQ(small, expectedSmall);
    EXPECT_EQ(wide, expectedWide);
    // The width here is 4294967295, which does not fit in an int; computing it as a signed
    // difference would overflow.
    EXPECT_EQ(a.RandomRange(INT_MIN, INT_MAX), 975988962);
    EXPECT_EQ(a.RandomRange(INT_MIN, INT_MAX), 1270112329);

    // Each draw moves the generator on, so b must repeat a's calls, with the same ranges in the
    // same order, before the two can be compared. Adding or removing a draw above needs the same
    // change here.
    for (int i = 0; i < 8; ++i) b.RandomRange(0, 10);
    for (int i = 0; i < 4; ++i) b.RandomRange(-1000, 1000);
    b.RandomRange(INT_MIN, INT_MAX);
    b.RandomRange(INT_MIN, INT_MAX);
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        // Gives one of seven values, -3 to 3.
        const int value = a.RandomRange(-3, 4);
        EXPECT_EQ(b.RandomRange(-3, 4), value);
        EXPECT_GE(value, -3);
        EXPECT_LT(value, 4);
        differs = differs || other.RandomRange(-3, 4) != value;
    }
    EXPECT_TRUE(differs);
}

TEST(DesktopDeviceTest, EmptyRangeGivesTheMinimum) {
    DesktopDevice device(1, "en", [] { return 0.0; });
    // A range with no values, whether equal or reversed bounds, returns the first argument. The
    // last check, 7 to 8, is the smallest real range and has one possible result.
    EXPECT_EQ(device.RandomRange(5, 5), 5);
    EXPECT_EQ(device.RandomRange(5, 3), 5);
    EXPECT_EQ(device.RandomRange(7, 8), 7);
}

TEST(DesktopDeviceTest, LocalNowAdvancesWithTheRealTimeClock) {
    double clock = 0.0;
    // Captures the variable by reference, so assigning to clock below moves the device's time.
    DesktopDevice device(1, "en", [&clock] { return clock; });
    const LocalDateTime start = device.LocalNow();
    // The two times are read one after the other and in whole seconds, so a small gap is allowed.
    EXPECT_LE(std::abs(SecondsBetween(start, FromTimeT(std::time(nullptr)))), 2);

    EXPECT_EQ(device.LocalNow(), start);
    clock = 120.9;
    // Part seconds are dropped, not rounded: 120.9 still counts as 120, and the next second
    // arrives at 121.0.
    EXPECT_EQ(SecondsBetween(start, device.LocalNow()), 120);
    clock = 121.0;
    EXPECT_EQ(SecondsBetween(start, device.LocalNow()), 121);
    // Three days and five seconds, so the date has to roll over along with the time.
    clock = 3.0 * 86400 + 5;
    EXPECT_EQ(SecondsBetween(start, device.LocalNow()), 3 * 86400 + 5);
}

TEST(DesktopDeviceTest, WithoutAnEngineClockLocalNowIsTheSystemClock) {
    // The braces pass an empty function as the clock; the device must notice that and not call it.
    DesktopDevice device(1, "en", {});
    EXPECT_LE(std::abs(SecondsBetween(FromTimeT(std::time(nullptr)), device.LocalNow())), 2);
}

TEST(DesktopDeviceTest, RecordsRequestsAndRoutesUrls) {
    std::vector<std::string> opened;
    // The opener gets a string_view, so the text is copied into the vector, which is read after
    // the call has ended.
    DesktopDevice device(
        1, "ru", [] { return 0.0; }, [&opened](std::string_view url) { opened.emplace_back(url); });
    EXPECT_EQ(device.SystemLanguage(), "ru");
    EXPECT_EQ(device.CurrentCulture(), Culture::RuRU);
    EXPECT_FALSE(device.QuitRequested());

    device.SetScreenAlwaysOn(true);
    device.SetTargetFrameRate(30);
    device.OpenUrl("https://example.test/a?b=1;c=$(d)");
    device.Quit();

    EXPECT_TRUE(device.ScreenAlwaysOn());
    EXPECT_EQ(device.TargetFrameRate(), 30);
    EXPECT_TRUE(device.QuitRequested());
    // The address arrives unchanged: its semicolon and $( ) are neither escaped nor cut.
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.test/a?b=1;c=$(d)"});
    EXPECT_EQ(DesktopDevice(1, "de", [] { return 0.0; }).CurrentCulture(), Culture::EnUS);
}

// Only absolute web addresses reach the opener; anything else is refused with one error line.
TEST(DesktopDeviceTest, OpensOnlyWebAddresses) {
    const std::vector<std::string> refused = {"--help",
                                              "-e /bin/sh",
                                              "file:///etc/shadow",
                                              "",
                                              "javascript:alert(1)",
                                              "https://",
                                              "https:///path",
                                              "ftp://example.test/",
                                              "example.test",
                                              "https://example.test/a b",
                                              "https://example.test/\nsecond line",
                                              "//example.test/"};
    std::vector<std::string> opened;
    DesktopDevice device(
        1, "en", [] { return 0.0; }, [&opened](std::string_view url) { opened.emplace_back(url); });
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        Log::Clear();
        device.OpenUrl(url);
        ASSERT_EQ(Log::Errors().size(), 1u);
        // One refused address contains a newline; the error must not carry it over raw, or one
        // error would spread over two lines of the log.
        EXPECT_EQ(Log::Errors()[0].find('\n'), std::string::npos);
    }
    EXPECT_TRUE(opened.empty());
    // The scheme matches in either letter case, and the address is passed on as written, not
    // lowered.
    for (const char* url : {"https://example.test", "HTTP://example.test:8080/x?y#z"})
        device.OpenUrl(url);
    EXPECT_EQ(opened,
              (std::vector<std::string>{"https://example.test", "HTTP://example.test:8080/x?y#z"}));
}

TEST(TestDeviceTest, ScriptsRandomAndClock) {
    TestDevice device;
    // Values are handed out in order. Once the two are used up, RandomRange falls back to the
    // minimum, so the third call gives 3, and that call is recorded as well.
    device.randomValues = {4, 9};
    EXPECT_EQ(device.RandomRange(0, 10), 4);
    EXPECT_EQ(device.RandomRange(0, 10), 9);
    EXPECT_EQ(device.RandomRange(3, 10), 3);
    EXPECT_EQ(device.randomCalls.size(), 3u);

    device.SetNow(At(2026, 12, 31, 23, 59, 30));
    // 23:59:30 plus 45 seconds is 00:00:15, which carries through day, month and year; the
    // negative step goes back the same way.
    device.Advance(45);
    EXPECT_EQ(device.LocalNow(), At(2027, 1, 1, 0, 0, 15));
    device.Advance(-45);
    EXPECT_EQ(device.LocalNow(), At(2026, 12, 31, 23, 59, 30));

    // Requests go in through the Device interface, and what was recorded is then read from the
    // TestDevice itself.
    Device& asDevice = device;
    asDevice.OpenUrl("https://example.test");
    asDevice.Quit();
    asDevice.Quit();
    EXPECT_EQ(device.openedUrls, std::vector<std::string>{"https://example.test"});
    // Quits are counted rather than kept as a flag, so a test can tell a repeated request from a
    // single one.
    EXPECT_EQ(device.quitCount, 2);
}

}  // namespace
}  // namespace engine
