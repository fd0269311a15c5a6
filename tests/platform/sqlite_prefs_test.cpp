/*
 * Exercises the SQLite-backed settings store through its own calls and, beside them, through raw
 * SQLite connections that stand for another program. The fixture gives each test a temporary
 * directory and an empty error log. A store answers for keys it has met from memory, so tests that
 * want to know what reached the file close the store and open a new one, or read with a raw
 * connection. The error log is part of the contract: an unusable file costs exactly one line,
 * while healthy files and locks that go away cost none. Two tests fork, and both do so before the
 * parent has opened a store.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/Log.h"
#include "platform/desktop/SqlitePrefs.h"
#include "support/FileBytes.h"
#include "support/ScopedTempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The standard fixes the sequence mt19937 gives for a seed, so the same seed makes the same
// "damage" on every run and a failure can be repeated.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xff);
    return bytes;
}

// Runs statements on a database file directly, as another program would.
void RawExec(const fs::path& file, const char* sql) {
    // The ASSERT leaves this helper alone, not the test that called it; a caller goes on after a
    // failed open with the failure recorded.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Gives "ok" for a sound file, otherwise the first problem SQLite lists, or which step failed.
// Opening without SQLITE_OPEN_CREATE makes a missing file an error instead of an empty, sound
// database.
std::string QuickCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "could not open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        result = "could not run";
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        // Finalizing a null statement does nothing, so this also serves when prepare failed. The
        // close below is needed even after a failed open, since SQLite usually hands back a
        // connection then too.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

// Files in directory whose names start with prefix.
std::vector<fs::path> FilesStartingWith(const fs::path& directory, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(directory)) {
        // Searching backwards from position 0 can match at position 0 alone, which makes this a
        // prefix test that doesn't scan the rest of the name.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    return found;
}

// Waits for one int32 on fd; false on end of stream or when nothing comes for a long while.
bool ReadIndex(int fd, std::int32_t* index) {
    // The poll bounds the wait to two minutes, so a stuck writer fails the test instead of hanging
    // it. When the writing end is closed, poll returns at once and the read gives 0 bytes, which
    // also ends as false.
    pollfd wait{fd, POLLIN, 0};
    if (poll(&wait, 1, 120'000) <= 0) return false;
    return read(fd, index, sizeof *index) == static_cast<ssize_t>(sizeof *index);
}

// The error log is shared by the whole process, so it is emptied on both sides of a test;
// otherwise the exact line counts checked below would include lines from a neighbour.
class SqlitePrefsTest : public ::testing::Test {
protected:
    void SetUp() override { Log::Clear(); }
    void TearDown() override { Log::Clear(); }

    // Static, so that the captureless lambdas in the damage cases can call it. A failed open is
    // recorded here with its reason, but null is still returned: callers need their own ASSERT
    // before using the store.
    static std::unique_ptr<SqlitePrefs> OpenAt(const fs::path& directory) {
        std::string error;
        auto store = SqlitePrefs::Open(directory, &error);
        EXPECT_NE(store, nullptr) << error;
        return store;
    }

    std::unique_ptr<SqlitePrefs> OpenStore() const { return OpenAt(dir_); }
    fs::path SaveFile() const { return dir_ / "save.db"; }

    // Must stay above dir_: members are initialized in declaration order, and dir_ takes its path
    // from this one.
    support::ScopedTempDir temp_{"rollpaint-prefs"};
    const fs::path dir_ = temp_.Path();
};

TEST_F(SqlitePrefsTest, ValuesRoundTripReplaceAndSurviveReopening) {
    const std::vector<std::int32_t> ints = {0, 1, -1, std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max()};
    // Picked for what a lossy path would change: the sign of zero, whole numbers that could turn
    // into integers, the ends of the range, the smallest denormal and infinity.
    const std::vector<float> floats = {0.0f,
                                       -0.0f,
                                       1.5f,
                                       3.0f,
                                       -1e-7f,
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::lowest(),
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::infinity()};
    const std::vector<std::string> texts = {
        "", "plain", "UTF-8: \xc3\xbc \xe2\x9c\x93 \xf0\x9f\x8e\xa8", std::string(100'000, 'x')};

    auto write = [&](Prefs& prefs) {
        for (std::size_t i = 0; i < ints.size(); ++i)
            prefs.SetInt("int" + std::to_string(i), ints[i]);
        for (std::size_t i = 0; i < floats.size(); ++i) {
            prefs.SetFloat("float" + std::to_string(i), floats[i]);
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            prefs.SetText("text" + std::to_string(i), texts[i]);
        }
        // Kept out of the list because NaN needs its own check: SQLite turns a NaN bound as a
        // double into NULL, and NaN compares unequal even to itself.
        prefs.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        prefs.SetInt("Level", 1);
        prefs.SetInt("Level", 2);
        // The second write changes the type under the same key. The old int must be gone
        // afterwards, not left beside the text, so GetInt is expected to give nullopt.
        prefs.SetInt("Changes", 7);
        prefs.SetText("Changes", "now text");
        prefs.SetText("", "empty key");
    };
    auto expectAll = [&](Prefs& prefs) {
        for (std::size_t i = 0; i < ints.size(); ++i) {
            EXPECT_EQ(prefs.GetInt("int" + std::to_string(i)), ints[i]) << i;
        }
        for (std::size_t i = 0; i < floats.size(); ++i) {
            const std::optional<float> got = prefs.GetFloat("float" + std::to_string(i));
            ASSERT_TRUE(got.has_value()) << i;
            // Compares bits because == is too weak here: 0.0f == -0.0f holds, although their bits
            // are 0x00000000 and 0x80000000.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(*got), std::bit_cast<std::uint32_t>(floats[i]))
                << "float " << i << " came back as " << *got;
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(prefs.GetText("text" + std::to_string(i)), texts[i]) << i;
        }
        ASSERT_TRUE(prefs.GetFloat("nan").has_value());
        EXPECT_TRUE(std::isnan(*prefs.GetFloat("nan")));
        EXPECT_EQ(prefs.GetInt("Level"), 2);
        EXPECT_EQ(prefs.GetInt("Changes"), std::nullopt);
        EXPECT_EQ(prefs.GetText("Changes"), "now text");
        EXPECT_EQ(prefs.GetText(""), "empty key");
    };

    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    write(*store);
    expectAll(*store);
    // The check above may be answered from memory. Closing and reopening makes the second one
    // depend on what the file holds.
    store.reset();

    store = OpenStore();
    ASSERT_NE(store, nullptr);
    expectAll(*store);
    EXPECT_TRUE(Log::Errors().empty());
}

// The three values all look like 5, which SQLite itself would readily convert from one type to
// another. The store must not: a read of the wrong type gives nullopt, the same as an absent key,
// and Has is what tells the two apart.
TEST_F(SqlitePrefsTest, ReadingAnotherTypeOrAnAbsentKeyGivesNullopt) {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("i", 5);
    store->SetFloat("f", 5.0f);
    store->SetText("t", "5");

    EXPECT_EQ(store->GetFloat("i"), std::nullopt);
    EXPECT_EQ(store->GetText("i"), std::nullopt);
    EXPECT_EQ(store->GetInt("f"), std::nullopt);
    EXPECT_EQ(store->GetText("f"), std::nullopt);
    EXPECT_EQ(store->GetInt("t"), std::nullopt);
    EXPECT_EQ(store->GetFloat("t"), std::nullopt);
    for (const char* key : {"i", "f", "t"}) EXPECT_TRUE(store->Has(key)) << key;

    EXPECT_FALSE(store->Has("absent"));
    EXPECT_EQ(store->GetInt("absent"), std::nullopt);
    EXPECT_EQ(store->GetFloat("absent"), std::nullopt);
    EXPECT_EQ(store->GetText("absent"), std::nullopt);
    EXPECT_TRUE(Log::Errors().empty());
}

TEST_F(SqlitePrefsTest, HostileKeysAndTextAreStoredVerbatim) {
    const std::vector<std::string> hostile = {
        "'); DROP TABLE prefs;--",
        "\"double\" 'single'",
        "a;b;c",
        "k' OR '1'='1",
        "100%_\\",
        "  padded  ",
        "line\nbreak",
        "?1 :name @x $y",
    };
    {
        auto store = OpenStore();
        ASSERT_NE(store, nullptr);
        // Each string serves as a key, as a value and as part of a second key, so quoting or
        // parameter mistakes would show in either position.
        for (const std::string& text : hostile) {
            store->SetText(text, text);
            store->SetInt("int " + text, 42);
        }
        // As a LIKE pattern "%" would match every key, and "k" is the start of a stored one;
        // neither was stored itself.
        EXPECT_FALSE(store->Has("%")) << "keys must match exactly, not as patterns";
        EXPECT_FALSE(store->Has("k"));
    }
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    for (const std::string& text : hostile) {
        EXPECT_EQ(store->GetText(text), text);
        EXPECT_EQ(store->GetInt("int " + text), 42) << text;
    }
    EXPECT_TRUE(Log::Errors().empty());
}

TEST_F(SqlitePrefsTest, UnusableFileIsMovedAsideAndTheStoreStartsFresh) {
    // One way of making a file the store can't use. With withWal set, a junk write-ahead log is
    // laid beside it, to check that the log is moved along with its database.
    struct Case {
        const char* name;
        std::function<void(const fs::path& file)> make;
        bool withWal;
    };
    const std::vector<Case> cases = {
        {"random bytes", [](const fs::path& file) { WriteBytes(file, RandomBytes(8192, 1)); },
         true},
        {"prefs table of another layout",
         [](const fs::path& file) {
             RawExec(file, "CREATE TABLE prefs(name TEXT, data BLOB); INSERT INTO prefs "
                           "VALUES('Level', x'01');");
         },
         false},
        {"another program's tables",
         [](const fs::path& file) { RawExec(file, "CREATE TABLE scores(player, points);"); },
         false},
        {"damaged pages",
         [](const fs::path& file) {
             {
                 auto store = OpenAt(file.parent_path());
                 ASSERT_NE(store, nullptr);
                 for (int i = 0; i < 2000; ++i) store->SetInt("key" + std::to_string(i), i);
             }
             // Overwrites bytes 4096 to 12287, the second and third 4096-byte pages, and leaves
             // the first with its header and schema. The file still looks like a proper save from
             // the start, so the damage has to be found further in. The size check above the
             // replacement makes sure both pages exist, and the length stays the same.
             std::string bytes = ReadBytes(file);
             ASSERT_GT(bytes.size(), 3u * 4096);
             bytes.replace(4096, 2 * 4096, RandomBytes(2 * 4096, 2));
             WriteBytes(file, bytes);
         },
         false},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = dir_ / c.name;
        const fs::path file = dir / "save.db";
        fs::create_directories(dir);
        c.make(file);
        // The path is copied before += appends to it, so file keeps its name for the later uses.
        if (c.withWal) WriteBytes(fs::path(file) += "-wal", RandomBytes(1000, 3));
        // Taken before the store opens, as the copy set aside has to match these bytes exactly.
        const std::string original = ReadBytes(file);
        const std::string originalWal = ReadBytes(fs::path(file) += "-wal");
        // Drops lines that building the case may have logged, since one case opens a store itself.
        // The count of 1 below then belongs to the open under test.
        Log::Clear();

        auto store = OpenAt(dir);
        ASSERT_NE(store, nullptr);

        std::vector<fs::path> moved;
        for (const fs::path& p : FilesStartingWith(dir, "save.db.corrupt-")) {
            // The set-aside log and shared-memory files carry the same prefix. They are left out
            // so that the count is of databases: one damaged file, one copy.
            const std::string name = p.filename().string();
            if (!name.ends_with("-wal") && !name.ends_with("-shm")) moved.push_back(p);
        }
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(ReadBytes(moved[0]), original);
        if (c.withWal) {
            // SQLite finds a log by adding "-wal" to the database's name, so the moved pair has to
            // keep matching names to remain usable together.
            EXPECT_EQ(ReadBytes(fs::path(moved[0]) += "-wal"), originalWal);
        }
        ASSERT_EQ(Log::Errors().size(), 1u);
        EXPECT_NE(Log::Errors()[0].find(moved[0].string()), std::string::npos) << Log::Errors()[0];

        EXPECT_EQ(store->GetInt("Level"), std::nullopt);
        EXPECT_EQ(store->GetInt("key1"), std::nullopt);
        store->SetInt("Level", 3);
        EXPECT_EQ(store->GetInt("Level"), 3);
        store.reset();

        store = OpenAt(dir);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->GetInt("Level"), 3);
        // The log was not cleared since the first open, so a count still at 1 means the second
        // open added no line.
        EXPECT_EQ(Log::Errors().size(), 1u) << "the fresh file must be accepted";
    }
}

// Two obstacles: a directory that can't be created because its parent is a plain file, and a
// directory sitting where save.db belongs. Both must give null and a reason, and passing no error
// string must be accepted as well.
TEST_F(SqlitePrefsTest, OpenFailsWithAReasonWhenNoFileCanBeMade) {
    WriteBytes(dir_ / "plain-file", "x");
    fs::create_directories(dir_ / "taken" / "save.db");
    for (const fs::path& dir : {dir_ / "plain-file" / "saves", dir_ / "taken"}) {
        SCOPED_TRACE(dir.string());
        std::string error;
        EXPECT_EQ(SqlitePrefs::Open(dir, &error), nullptr);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(SqlitePrefs::Open(dir, nullptr), nullptr);
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "taken" / "save.db")) << "nothing to move aside";
    EXPECT_TRUE(FilesStartingWith(dir_ / "taken", "save.db.corrupt-").empty());
}

// What another connection sees in the file, as another program would read it.
std::optional<std::int32_t> RawLevel(const fs::path& file) {
    sqlite3* db = nullptr;
    std::optional<std::int32_t> level;
    sqlite3_stmt* stmt = nullptr;
    // The steps run in order and stop at the first failure, so a file that can't be read, a
    // missing table and a missing row all give nullopt. Read-only access keeps this look from
    // changing the file.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Level'", -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
        level = sqlite3_column_int(stmt, 0);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return level;
}

TEST_F(SqlitePrefsTest, WritesThatMeetAnotherProgramsLockWaitInMemoryUntilItGoes) {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    store->SetInt("Level", 1);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(SaveFile().c_str(), &other), SQLITE_OK);
    auto lock = [&] {
        // BEGIN IMMEDIATE takes the write lock at once without writing, and other connections can
        // still read. That is why RawLevel works while the lock is held.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    };
    auto unlock = [&] {
        ASSERT_EQ(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    };

    // The write returns with the lock still held (this thread would otherwise wait forever on
    // it); reads see it, retries meet the lock again without harm.
    lock();
    store->SetInt("Level", 2);
    EXPECT_TRUE(store->HasPendingWrites());
    EXPECT_EQ(store->GetInt("Level"), 2);
    store->RetryPendingWrites();
    EXPECT_TRUE(store->HasPendingWrites());
    // The store already answers 2 while the file still says 1, which shows that the new value
    // exists in memory alone.
    EXPECT_EQ(RawLevel(SaveFile()), 1);
    unlock();
    store->RetryPendingWrites();
    EXPECT_FALSE(store->HasPendingWrites());
    EXPECT_EQ(RawLevel(SaveFile()), 2);

    // What is still pending at exit is written once the lock goes.
    lock();
    // No retry is called for this value: it is set under the lock, the lock goes, and closing the
    // store has to bring it to the file.
    store->SetInt("Level", 3);
    unlock();
    store.reset();
    EXPECT_EQ(RawLevel(SaveFile()), 3);
    EXPECT_TRUE(Log::Errors().empty()) << Log::Errors().front();
    sqlite3_close(other);

    // A file held exclusively is healthy but out of reach: it must not be mistaken for damage.
    ASSERT_EQ(sqlite3_open(SaveFile().c_str(), &other), SQLITE_OK);
    // In exclusive locking mode a connection keeps its locks after COMMIT, until it is closed. The
    // insert makes it really take them, so the open below meets a file it can't even read.
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "INSERT INTO prefs VALUES('y', 1, 1); COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::string error;
    EXPECT_EQ(SqlitePrefs::Open(dir_, &error), nullptr);
    EXPECT_NE(error.find("locked"), std::string::npos) << error;
    sqlite3_close(other);

    EXPECT_TRUE(FilesStartingWith(dir_, "save.db.corrupt-").empty());
    store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Level"), 3);
}

TEST_F(SqlitePrefsTest, AKeyOnceReadOrWrittenIsReadFromMemoryAfter) {
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    // Written by a store that is then closed, so that the GetInt on the new one has to fetch Sound
    // from the file. Music is then remembered as absent and Level as written, which covers the
    // three ways a key gets into memory.
    store->SetInt("Sound", 0);
    store.reset();
    store = OpenStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("Sound"), 0);
    EXPECT_FALSE(store->Has("Music"));
    store->SetInt("Level", 4);

    // Another running copy changes every key; only the one this store never looked at is read
    // from the file again.
    RawExec(SaveFile(), "INSERT INTO prefs VALUES('Music', 1, 1), ('Push', 1, 0); "
                        "UPDATE prefs SET value = 1 WHERE key IN ('Sound', 'Level');");
    EXPECT_EQ(store->GetInt("Sound"), 0);
    EXPECT_EQ(store->GetFloat("Sound"), std::nullopt) << "a value kept keeps its type";
    EXPECT_FALSE(store->Has("Music"));
    EXPECT_EQ(store->GetInt("Level"), 4);
    // Push was not asked for before the other program added it, so this first read goes to the
    // file and finds 0.
    EXPECT_EQ(store->GetInt("Push"), 0);

    // What the other copy wrote is what the next start reads.
    store.reset();
    store = OpenStore();
    ASSERT_NE(store, nullptr);
    // All three read 1, so closing the earlier store did not write its remembered 0, 4 and absence
    // over the other program's values.
    for (const char* key : {"Sound", "Level", "Music"}) EXPECT_EQ(store->GetInt(key), 1) << key;
    EXPECT_TRUE(Log::Errors().empty()) << Log::Errors().front();
}

TEST_F(SqlitePrefsTest, TwoRunningCopiesWriteAndReadTheSameFile) {
    constexpr int kWrites = 150;
    // Both copies start on a missing file and write at once, in separate processes as two
    // launches of the game would; a store that did not wait for the other's lock would fail here.
    // Gives what went wrong, or nothing.
    auto writeStream = [this](const std::string& prefix) -> std::string {
        std::string error;
        auto store = SqlitePrefs::Open(dir_, &error);
        if (!store) return prefix + ": " + error;
        for (int i = 0; i < kWrites; ++i) {
            store->SetInt(prefix + std::to_string(i), i);
            store->SetInt("Shared", i);
            // The prefixed key belongs to this process and must match exactly. Shared is tested
            // for presence alone, as the other process writes it too; a stored 0 counts as present
            // because the test is on the optional, not on the number.
            if (store->GetInt(prefix + std::to_string(i)) != i || !store->GetInt("Shared")) {
                return prefix + ": lost write " + std::to_string(i);
            }
        }
        return Log::Errors().empty() ? "" : prefix + ": " + Log::Errors().front();
    };

    // The pipe is a starting gate: the child blocks on it until the parent sends one byte, so both
    // begin opening the missing file at nearly the same moment.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    // Forks before this process opens a store here, because an SQLite connection must not be
    // carried across a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte = 0;
        // Without this the child would hold a writing end itself, and its read would wait forever
        // if the parent gave up before sending the byte.
        close(go[1]);
        if (read(go[0], &byte, 1) != 1) _exit(2);
        const std::string failure = writeStream("child");
        // _exit skips the destructors and exit handlers copied from the parent, so the child
        // neither cleans up the parent's fixture nor goes on running tests.
        if (failure.empty()) _exit(0);
        std::fprintf(stderr, "%s\n", failure.c_str());
        _exit(1);
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    EXPECT_EQ(writeStream("parent"), "");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;

    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(store->GetInt("child" + std::to_string(i)), i);
        EXPECT_EQ(store->GetInt("parent" + std::to_string(i)), i);
    }
    // Both processes write Shared in rising order and end on 149, so the final value is 149
    // whichever of them comes last.
    EXPECT_EQ(store->GetInt("Shared"), kWrites - 1);
    EXPECT_TRUE(Log::Errors().empty());
}

// The child reports an index after both of its writes have returned, and the parent kills it in
// mid-stream. Each reported index is then a promise the file has to keep. SIGKILL gives the child
// no chance to flush or close, but the system keeps running, so this covers a crash of the game
// and not a power cut.
TEST_F(SqlitePrefsTest, EveryReturnedWriteSurvivesTheProcessBeingKilled) {
    constexpr std::int32_t kKillAfter = 200;
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(reports[0]);
        auto store = SqlitePrefs::Open(dir_, nullptr);
        if (!store) _exit(2);
        // The bound lies far beyond the kill, yet lets the child end by itself if the kill fails
        // to come. The distinct exit codes tell which step broke; on Linux the raw status printed
        // below is the code times 256, so 3 shows as 768.
        for (std::int32_t i = 0; i < 1'000'000; ++i) {
            store->SetInt("k" + std::to_string(i), i);
            store->SetInt("Level", i);
            if (!Log::Errors().empty()) _exit(3);
            if (write(reports[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
        }
        _exit(0);
    }
    // The parent has to drop its own writing end, or the draining read after the kill would not
    // see the end of the stream.
    close(reports[1]);

    // Starts at -1 so that last + 1 is the number of reports received: the wait ends at last =
    // 199, after 200 of them.
    std::int32_t last = -1;
    std::int32_t index = 0;
    while (last + 1 < kKillAfter && ReadIndex(reports[0], &index)) last = index;
    kill(child, SIGKILL);
    // Writes reported before the kill landed are as binding as the rest.
    while (read(reports[0], &index, sizeof index) == static_cast<ssize_t>(sizeof index)) {
        last = index;
    }
    close(reports[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    ASSERT_GE(last + 1, kKillAfter);

    // Checked before the store opens, since opening may move a damaged file aside and put a fresh
    // one in its place.
    EXPECT_EQ(QuickCheck(SaveFile()), "ok");
    auto store = OpenStore();
    ASSERT_NE(store, nullptr);
    for (std::int32_t i = 0; i <= last; ++i) {
        ASSERT_EQ(store->GetInt("k" + std::to_string(i)), i);
    }
    const std::optional<std::int32_t> level = store->GetInt("Level");
    ASSERT_TRUE(level.has_value());
    // If the last report was 240, Level = 240 had returned and must be there. The child may also
    // have stored 241 and died before reporting it, so 240 and 241 are both right.
    EXPECT_GE(*level, last);
    EXPECT_LE(*level, last + 1) << "at most the one unreported write may have landed";
    EXPECT_TRUE(Log::Errors().empty()) << Log::Errors().front();
}

}  // namespace
}  // namespace engine
