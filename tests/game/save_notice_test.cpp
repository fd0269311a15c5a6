/*
 * Runs the game against a real SQLite save file while a second connection holds the write lock,
 * and checks the notice that tells the player saving fails. The fixture opens both connections on
 * the same save.db, and the game reaches the store through a tracing wrapper whose events the test
 * reads afterwards. Each round locks before starting, waits for the notice, then unlocks and waits
 * for it to go.
 */
#include "GameFixture.h"

#include <gmock/gmock.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/TracingPrefs.h"
#include "engine/core/GameObject.h"
#include "engine/render/Frame.h"
#include "engine/ui/Ui.h"
#include "platform/desktop/SqlitePrefs.h"
#include "support/ScopedTempDir.h"

namespace {

namespace fs = std::filesystem;

// The game on a real save file, reported to the trace, that another program holds locked for
// writing.
class SaveNoticeTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        std::string error;
        store_ = engine::SqlitePrefs::Open(dir_, &error);
        ASSERT_NE(store_, nullptr) << error;
        traced_ = std::make_unique<app::TracingPrefs>(*store_);
        ASSERT_EQ(sqlite3_open((dir_ / "save.db").c_str(), &other_), SQLITE_OK);
    }
    // The game goes first because it was started with traced_, and traced_ goes before store_
    // because it was built on a reference to it.
    void TearDown() override {
        GameFixture::TearDown();
        traced_.reset();
        store_.reset();
        sqlite3_close(other_);
    }

    // BEGIN IMMEDIATE takes the write lock at once, without writing anything; a plain BEGIN would
    // wait for the first write and leave the game free to save.
    void Lock() { ASSERT_EQ(sqlite3_exec(other_, "BEGIN IMMEDIATE", 0, 0, 0), SQLITE_OK); }
    void Unlock() { ASSERT_EQ(sqlite3_exec(other_, "COMMIT", 0, 0, 0), SQLITE_OK); }

    engine::GameObject* Notice() const { return Role("saveNotice"); }
    bool NoticeShown() const { return Notice()->ActiveInHierarchy(); }

    // The texts of the last frame drawn, each on one line.
    std::vector<std::string> DrawnTexts() const {
        std::vector<std::string> texts;
        for (const engine::UiItem& item : backend.LastFrame().ui) {
            if (item.kind != engine::UiItemKind::Text) continue;
            std::string text = item.text.text;
            // A label may be drawn with line breaks, so they become spaces and the text can be
            // compared with the one-line wording.
            std::replace(text.begin(), text.end(), '\n', ' ');
            texts.push_back(text);
        }
        return texts;
    }

    // temp_ must stay above dir_, which is initialised from it.
    support::ScopedTempDir temp_{"rollpaint-notice"};
    const fs::path dir_ = temp_.Path();
    std::unique_ptr<engine::SqlitePrefs> store_;
    std::unique_ptr<app::TracingPrefs> traced_;
    sqlite3* other_ = nullptr;
};

TEST_F(SaveNoticeTest, ShownWhileWritesKeepFailingAndGoneOnceOneGetsThrough) {
    struct Case {
        const char* language;
        const char* text;
    };
    const Case cases[] = {{"en", "Progress can't be saved right now"},
                          {"ru", "Прогресс сейчас не сохраняется"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        device.language = c.language;
        // Taken before Start, so the very first save already meets the lock.
        Lock();
        // Drops the events of the round before, so the counts at the end are for this language
        // alone.
        events.clear();
        Start({.store = traced_.get()});
        ASSERT_TRUE(store_->HasPendingWrites()) << "the start saves the level";
        ASSERT_NE(Notice(), nullptr);

        // A moment's lock is no news for the player.
        session->RunFor(2);
        EXPECT_FALSE(NoticeShown());
        backend.KeepFrames(true);
        // With the 2 seconds already run, the notice has to appear between 2 and 4 seconds after
        // the start.
        EXPECT_TRUE(RunUntil([this] { return NoticeShown(); }, 2));
        // The very frame that first shows it speaks the player's language.
        EXPECT_THAT(DrawnTexts(), testing::Contains(c.text));
        backend.KeepFrames(false);
        EXPECT_EQ(Notice()->GetComponent<engine::Label>()->text, c.text);
        session->RunFor(5);
        EXPECT_TRUE(NoticeShown());

        Unlock();
        EXPECT_TRUE(RunUntil([this] { return !NoticeShown(); }, 1));
        EXPECT_FALSE(store_->HasPendingWrites());
        // The trace tells a delayed save from a direct one: pending while locked, flushed exactly
        // once, and no plain save event.
        EXPECT_TRUE(EventsNamed("save").empty());
        EXPECT_FALSE(EventsNamed("save_pending").empty());
        EXPECT_EQ(EventsNamed("save_flushed").size(), 1u);
        EXPECT_TRUE(engine::Log::Errors().empty());
    }
}

}  // namespace
