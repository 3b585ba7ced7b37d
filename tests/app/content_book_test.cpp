/*
 * Tests opening the contents workbook into a Session, and the start-up and shut-down around it. A
 * MemoryApp serves in-memory books by path and counts how many it opened. A RecordingUi supplies
 * file choices and records each request. In build mode Open_Content_Book opens content.xls under
 * app_folder. In check mode (simple_mode) it asks the Ui for a file and keeps the first book it
 * opened. The workbook's defined names become the issue list.
 */
#include "session/content_book.h"

#include <gtest/gtest.h>

#include "app/startup.h"
#include "collect/collect_fixture.h"
#include "common/lines.h"
#include "temp_folder.h"

namespace ogl {
namespace {

// A contents book whose defined names are the given strings, each pointing at the contents sheet
// with no cells.
std::shared_ptr<test::TestBook> book_with_names(const std::vector<std::string>& names) {
    auto book = test::make_contents_book();
    for (const auto& n : names) {
        wb::Range r;
        r.sheet = layout::kContents;
        book->book.set_name(sheet::Name{n, r, {}});
    }
    return book;
}

class OpenContentBook : public ::testing::Test {
public:
    // The session owns the app; the raw pointer is kept for placing files and for checks.
    OpenContentBook() : session(ui) {
        auto app_ptr = std::make_unique<test::MemoryApp>();
        app = app_ptr.get();
        session.excel_app = std::move(app_ptr);
        session.app_folder = "/archive";
    }
    test::RecordingUi ui;
    Session session;
    test::MemoryApp* app = nullptr;
};

TEST_F(OpenContentBook, BuildModeOpensContentXlsAndListsTheKeysSorted) {
    // Every name yields an item without its first four characters, whatever they are.
    app->files["/archive/content.xls"] =
        book_with_names({"vol_1995_05", "vol_1992_05", "abc_1990_01", "x", "vol_1995_12"});
    Open_Content_Book(session);
    ASSERT_NE(session.content_book, nullptr);
    // Each name loses its first four characters: "abc_1990_01" gives "1990_01", and "x", shorter
    // than four, gives an empty item, which sorts first. Item 0 is selected.
    EXPECT_EQ(session.issue_list.items(), (std::vector<std::string>{"", "1990_01", "1992_05", "1995_05", "1995_12"}));
    EXPECT_EQ(session.issue_list.selected(), 0);
    EXPECT_TRUE(ui.file_requests.empty());
}

TEST_F(OpenContentBook, NoNamesIsAnEmptyListWithoutSelection) {
    // A book without names clears the items left from before, and nothing is selected.
    app->files["/archive/content.xls"] = book_with_names({});
    session.issue_list.add("старое");
    Open_Content_Book(session);
    EXPECT_TRUE(session.issue_list.empty());
    EXPECT_EQ(session.issue_list.selected(), -1);
}

// No file is registered at /archive/content.xls, so opening fails.
TEST_F(OpenContentBook, AFileThatCannotBeOpenedLeavesTheListAsItWas) {
    session.issue_list.add("1995_05");
    session.issue_list.select(0);
    try {
        Open_Content_Book(session);
        FAIL() << "no error";
    } catch (const StageError& e) {
        EXPECT_STREQ(e.what(), "Не могу открыть книгу!");
        // The detail names the path that failed.
        EXPECT_NE(e.detail().find("/archive/content.xls"), std::string::npos);
    }
    EXPECT_EQ(session.content_book, nullptr);
    // Items and selection are untouched by the failure.
    EXPECT_EQ(session.issue_list.items(), std::vector<std::string>{"1995_05"});
    EXPECT_EQ(session.issue_list.selected(), 0);
}

TEST_F(OpenContentBook, UnreadableNamesKeepTheBookAndTheItemsReadSoFar) {
    auto book = book_with_names({"vol_1995_05", "vol_1992_05", "vol_1990_01"});
    // Reading names fails at item 3. The names read before it stay listed and the opened book is
    // kept, though a StageError is thrown.
    book->fail_name_item = 3;
    app->files["/archive/content.xls"] = book;
    EXPECT_THROW(Open_Content_Book(session), StageError);
    EXPECT_NE(session.content_book, nullptr);
    // Listed in the book's order, not sorted.
    EXPECT_EQ(session.issue_list.items(), (std::vector<std::string>{"1990_01", "1992_05"}));
}

TEST_F(OpenContentBook, CheckModeAsksForTheFileAndOpensOnlyOnce) {
    session.simple_mode = true;
    app->files["/elsewhere/one.xls"] = book_with_names({"vol_2001_03"});
    ui.files = {"/elsewhere/one.xls"};
    Open_Content_Book(session);
    EXPECT_EQ(session.issue_list.items(), std::vector<std::string>{"2001_03"});
    // The Ui was asked for a file once, starting from app_folder.
    EXPECT_EQ(ui.file_requests, (std::vector<std::pair<std::filesystem::path, bool>>{{"/archive", false}}));

    // A second call still asks, and changes nothing.
    const auto first = session.content_book;
    app->files["/elsewhere/two.xls"] = book_with_names({"vol_2002_01"});
    ui.files = {"/elsewhere/two.xls"};
    Open_Content_Book(session);
    EXPECT_EQ(session.content_book, first);
    EXPECT_EQ(ui.file_requests.size(), 2u);
    // Only one book was ever opened: the second chosen file is ignored.
    EXPECT_EQ(app->opened, 1);
}

TEST_F(OpenContentBook, CheckModeCancelledFails) {
    session.simple_mode = true;
    // ui.files is empty, so no file is chosen and the call throws.
    EXPECT_THROW(Open_Content_Book(session), StageError);
    EXPECT_EQ(session.content_book, nullptr);
}

TEST_F(OpenContentBook, WithoutAConnectionNothingHappens) {
    // Without an app connection the call does nothing.
    session.excel_app.reset();
    EXPECT_NO_THROW(Open_Content_Book(session));
    EXPECT_EQ(session.content_book, nullptr);
}

class StartUp : public ::testing::Test {
public:
    StartUp() : folder(scratch.path()), session(ui) {
        auto app_ptr = std::make_unique<test::MemoryApp>();
        app = app_ptr.get();
        session.excel_app = std::move(app_ptr);
        // A leftover from an earlier run, which start_up must clear.
        session.composite_rubriks = {"от прошлого запуска"};
    }
    test::TempFolder scratch;
    std::filesystem::path folder;
    test::RecordingUi ui;
    Session session;
    test::MemoryApp* app = nullptr;
};

TEST_F(StartUp, BuildModeCreatesBookmarksAndOpensContentXls) {
    app->files[folder / "content.xls"] = book_with_names({"vol_1995_05"});
    start_up(session, folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "bookmarks"));
    EXPECT_FALSE(session.simple_mode);
    EXPECT_NE(session.content_book, nullptr);
    EXPECT_EQ(session.issue_list.items(), std::vector<std::string>{"1995_05"});
    EXPECT_TRUE(session.composite_rubriks.empty());

    // shut_down releases the book and then the app.
    shut_down(session);
    EXPECT_EQ(session.content_book, nullptr);
    EXPECT_EQ(session.excel_app, nullptr);
}

TEST_F(StartUp, CheckModeFileOpensNothing) {
    write_file_atomic(folder / "!simple_mode.txt", "");  // only its presence counts
    app->files[folder / "content.xls"] = book_with_names({});
    start_up(session, folder);
    EXPECT_TRUE(session.simple_mode);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "bookmarks"));
    EXPECT_EQ(session.content_book, nullptr);
    // In check mode start_up opens no book, even though content.xls exists.
    EXPECT_EQ(app->opened, 0);
}

TEST_F(StartUp, AFailedOpeningIsRaisedAfterTheSessionIsReady) {
    // There is no content.xls: start_up throws only after the session is ready, with bookmarks
    // created, the app kept and the rubriks cleared.
    EXPECT_THROW(start_up(session, folder), StageError);
    EXPECT_FALSE(session.simple_mode);
    EXPECT_NE(session.excel_app, nullptr);
    EXPECT_EQ(session.content_book, nullptr);
    EXPECT_TRUE(session.composite_rubriks.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder / "bookmarks"));
}

}  // namespace
}  // namespace ogl
