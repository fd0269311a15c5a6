/*
 * Checks the FileAnalytics store through what it leaves on disk: a test opens a store on a folder,
 * initializes it, sends progression events and reads analytics.jsonl back. The fixture hands out a
 * temporary folder and empties the shared Log on both sides of a test, so error counts belong to
 * that test. Cases where the process dies, competes with others or loses the ability to write run
 * the store in forked children. Those children end by a signal or _exit, which keeps them from
 * running the parent's fixture destructors or the rest of the test program. The parent waits for
 * them and judges by exit status and file contents.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/Log.h"
#include "platform/desktop/FileAnalytics.h"
#include "support/FileBytes.h"
#include "support/ScopedTempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// getline drops the newline, so a last line without one looks the same as a finished line. A file
// that cannot be opened gives an empty list, which shows up as a size or content mismatch in the
// caller.
Lines ReadLines(const fs::path& file) {
    Lines lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class FileAnalyticsTest : public ::testing::Test {
protected:
    FileAnalyticsTest() { Log::Clear(); }
    ~FileAnalyticsTest() override { Log::Clear(); }

    // Declared before dir_, whose initializer reads its path; members are built in declaration
    // order.
    support::ScopedTempDir temp_{"rollpaint-analytics"};
    // Not there yet: the store makes the folder it writes to.
    const fs::path dir_ = temp_.Path() / "analytics";
};

TEST_F(FileAnalyticsTest, AppendsSurviveReopeningAndNumberingCarriesOn) {
    {
        // Neither dir_ nor "nested" exists yet, so opening has to create two levels.
        auto store = FileAnalytics::Open(dir_ / "nested");
        EXPECT_EQ(store->File(), dir_ / "nested" / "analytics.jsonl");
        store->ProgressionEvent(ProgressionStatus::Start, "Level1");  // before Initialize: kept
        store->Initialize();
        store->ProgressionEvent(ProgressionStatus::Complete, "Level1");
    }
    {
        // The first store is gone by now, so the 3 expected below can come only from what the file
        // holds.
        auto store = FileAnalytics::Open(dir_ / "nested");
        store->Initialize();
        store->ProgressionEvent(ProgressionStatus::Fail, "Level2");
    }
    EXPECT_EQ(
        ReadLines(dir_ / "nested" / "analytics.jsonl"),
        (Lines{R"({"status":1,"name":"Level1","seq":1})", R"({"status":2,"name":"Level1","seq":2})",
               R"({"status":3,"name":"Level2","seq":3})"}));
    EXPECT_TRUE(Log::Errors().empty());
}

TEST_F(FileAnalyticsTest, ALineCutShortByACrashDoesNotSpoilTheNextOne) {
    fs::create_directories(dir_);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the store opens it. The second record stops inside a key and has no newline.
    std::ofstream(dir_ / "analytics.jsonl") << "{\"status\":1,\"name\":\"Level1\",\"seq\":1}\n"
                                            << "{\"status\":2,\"na";
    auto store = FileAnalytics::Open(dir_);
    store->Initialize();
    store->ProgressionEvent(ProgressionStatus::Start, "Level2");
    store->ProgressionEvent(ProgressionStatus::Complete, "Level2");
    // The fragment stays as it was, is ended with a newline and still counts as a line: one whole
    // line plus the fragment make two, so Level2 starts at seq 3.
    EXPECT_EQ(ReadLines(dir_ / "analytics.jsonl"),
              (Lines{R"({"status":1,"name":"Level1","seq":1})", R"({"status":2,"na)",
                     R"({"status":1,"name":"Level2","seq":3})",
                     R"({"status":2,"name":"Level2","seq":4})"}));
}

TEST_F(FileAnalyticsTest, NamesAreWrittenAsJsonStrings) {
    struct Case {
        std::string name;
        const char* written;
    };
    const Case cases[] = {
        {"Level \"5\"", R"(Level \"5\")"},
        {"back\\slash", R"(back\\slash)"},
        {"two\nlines\ttab", R"(two\nlines\ttab)"},
        {std::string("bell\x07", 5), R"(bell\u0007)"},
        {"Уровень 3", "Уровень 3"},
    };
    auto store = FileAnalytics::Open(dir_);
    store->Initialize();
    for (const Case& c : cases) store->ProgressionEvent(ProgressionStatus::Complete, c.name);
    Lines lines = ReadLines(dir_ / "analytics.jsonl");
    // Stops the test on a mismatch, since the loop indexes cases by line number. A raw newline in
    // a name would add a line and fail here.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], std::string(R"({"status":2,"name":")") + cases[i].written +
                                R"(","seq":)" + std::to_string(i + 1) + "}");
    }
}

TEST_F(FileAnalyticsTest, ReturnedEventsSurviveTheProcessBeingKilled) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = FileAnalytics::Open(dir_);
        store->Initialize();
        store->ProgressionEvent(ProgressionStatus::Complete, "Level7");
        // Right after the first: written, its sync still to come.
        store->ProgressionEvent(ProgressionStatus::Start, "Level8");
        ::kill(::getpid(), SIGKILL);  // no destructors, no exit handlers
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Proves the child died by the signal and did not fall through to _exit(1).
    ASSERT_TRUE(WIFSIGNALED(status));
    // Compares raw bytes, because ReadLines would hide a missing final newline.
    EXPECT_EQ(ReadBytes(dir_ / "analytics.jsonl"),
              "{\"status\":2,\"name\":\"Level7\",\"seq\":1}\n"
              "{\"status\":1,\"name\":\"Level8\",\"seq\":2}\n");
}

TEST_F(FileAnalyticsTest, CopiesSharingTheFileNumberEveryLineOnce) {
    constexpr int kCopies = 3;
    constexpr int kEvents = 100;
    fs::create_directories(dir_);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> children;
    for (int copy = 0; copy < kCopies; ++copy) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            char byte = 0;
            // Every copy opens the file before any writes, as copies started together would.
            auto store = FileAnalytics::Open(dir_);
            store->Initialize();
            // The pipe is a starting gate. read blocks while any process holds a write end, and
            // returns 0 once the children have closed theirs and the parent closes the last one. A
            // byte or an error gives exit status 2.
            if (::read(go[0], &byte, 1) != 0) ::_exit(2);
            for (int i = 0; i < kEvents; ++i) {
                store->ProgressionEvent(ProgressionStatus::Start, "Level" + std::to_string(i));
            }
            ::_exit(Log::Errors().empty() ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);  // all copies start writing at once
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }

    const Lines lines = ReadLines(dir_ / "analytics.jsonl");
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kCopies * kEvents));
    // File order must match numbering: of 300 lines, the first ends in seq 1 and the last in seq
    // 300. A number used twice, a gap or two lines swapped between processes fails here, and the
    // prefix check catches mixed text.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string end = ",\"seq\":" + std::to_string(i + 1) + "}";
        EXPECT_TRUE(lines[i].starts_with(R"({"status":1,"name":"Level)") && lines[i].ends_with(end))
            << lines[i];
    }
}

TEST_F(FileAnalyticsTest, AStoreThatCannotBeWrittenLogsOneErrorAndTheGameGoesOn) {
    struct Case {
        const char* name;
        // Sets the trap up (in a child process) and gives the directory to open.
        fs::path (*prepare)(const fs::path& dir);
    };
    const Case cases[] = {
        {"directory cannot be created",
         [](const fs::path& dir) {
             // A regular file takes the place of a parent folder, so "data" cannot be created
             // beneath it.
             std::ofstream(dir / "file") << "x";
             return dir / "file" / "data";
         }},
        {"not a regular file",
         [](const fs::path& dir) {
             fs::create_symlink("/dev/full", dir / "analytics.jsonl");
             return dir;
         }},
        {"writes fail part-way",
         [](const fs::path& dir) {
             ::signal(SIGXFSZ, SIG_IGN);
             // Going over this limit raises SIGXFSZ, which ends the process by default; with the
             // signal ignored, the write fails instead.
             rlimit limit{};
             ::getrlimit(RLIMIT_FSIZE, &limit);
             // A line here is 37 bytes with its newline, so 13 bytes are left for the second.
             limit.rlim_cur = 50;  // the first line fits, the second is cut short
             ::setrlimit(RLIMIT_FSIZE, &limit);
             return dir;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Lies beside dir_, so it does not depend on the folder the case has made unusable.
        const fs::path report = dir_.string() + ".errors";
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child inherits a copy of the parent's log, which must not be counted as the
            // store's errors.
            Log::Clear();
            auto store = FileAnalytics::Open(c.prepare(dir_));
            store->Initialize();
            for (int i = 0; i < 3; ++i) store->ProgressionEvent(ProgressionStatus::Start, "Level1");
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // The report is a file too and would be cut at 50 bytes. Raising the soft limit up to
            // the hard one needs no privilege.
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            std::ofstream out(report);
            for (const std::string& line : Log::Errors()) out << line << '\n';
            // _exit runs no destructors, so text still in the stream's buffer would be lost
            // without this.
            out.close();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the store crashed";
        Lines errors = ReadLines(report);
        fs::remove(report);
        // Three events were sent, yet one error is expected: later failures must stay quiet.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("analytics.jsonl"), std::string::npos) << errors[0];
    }
}

}  // namespace
}  // namespace engine
