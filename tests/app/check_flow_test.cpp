/*
 * Tests the simple-mode check button (simple_volume_click and choose_another_workbook) against a
 * workbook kept in memory, so no spreadsheet engine or file is involved. MemoryApp hands out the
 * one MemoryBook and counts opens, MemoryBook counts saves, and ChoosingUi answers the file dialog
 * with a preset list and records each page shown. Each test connects a book, sets ui.files,
 * clicks, then reads the CheckFlowState captions, the workbook's names and the HTML written under
 * bookmarks. An empty ui.files acts as a cancelled dialog and makes the click throw StageError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/check_flow.h"
#include "common/cp1251.h"
#include "common/lines.h"
#include "index/initiate_data.h"
#include "issue/issue_fixture.h"
#include "issue/volume_page.h"
#include "session/content_book.h"

namespace ogl {
namespace {

using test::Row;

// A workbook kept in memory: saving counts instead of writing a file.
class MemoryBook : public sheet::Book {
public:
    // The callback runs before the count, as a real save would run it before replacing the file;
    // saves lets a test tell whether a click wrote the workbook.
    void save_with(const std::function<void()>& before_replace) override {
        if (before_replace) before_replace();
        ++saves;
    }
    int saves = 0;
};

// Opens the one memory workbook under its file name.
class MemoryApp : public wb::Application {
public:
    // Serves only the one path given here, so a flow that opens any other file fails with
    // SheetError.
    MemoryApp(std::filesystem::path path, std::shared_ptr<MemoryBook> book)
        : path_(std::move(path)), book_(std::move(book)) {}
    std::shared_ptr<wb::Workbook> open(const std::filesystem::path& path) override {
        if (path != path_) throw wb::SheetError("Файл не найден");
        // The tests compare opened with the number of clicks that should have opened the workbook:
        // one per successful choice, none for a click that only rewrites bookmarks.
        ++opened;
        return book_;
    }
    // Closing keeps the book alive: the same MemoryBook is returned by the next open, so edits
    // made between clicks survive.
    void close(const std::shared_ptr<wb::Workbook>&) override {}
    int opened = 0;

private:
    std::filesystem::path path_;
    std::shared_ptr<MemoryBook> book_;
};

class ChoosingUi : public test::StatusUi {
public:
    // Ignores the starting folder and the multi-select flag; an empty list stands for a cancelled
    // dialog.
    std::vector<std::filesystem::path> choose_files(const std::filesystem::path&, bool) override { return files; }
    void show_page(const std::filesystem::path& file) override { shown.push_back(file); }
    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> shown;
};

// The checked workbook: two issues, stored out of order, and a name made by hand.
std::shared_ptr<MemoryBook> make_checked_book(const std::vector<Row>& rows) {
    auto book = std::make_shared<MemoryBook>();
    // Copies make_book's cells one by one into a MemoryBook, so the result has the fixture's data
    // but the counting save.
    auto source = test::make_book(rows, {"Разное"});
    for (const auto& name : source->sheet_names()) {
        sheet::Sheet& to = book->add_sheet(name);
        const sheet::Sheet& from = *source->find_sheet(name);
        // Rows and columns are 1-based here while stored_row is a 0-based vector, hence the c - 1.
        for (int r = 1; r <= from.stored_rows(); ++r)
            for (int c = 1; c <= static_cast<int>(from.stored_row(r).size()); ++c)
                to.set_cell(r, c, sheet::Cell(from.stored_row(r)[static_cast<std::size_t>(c - 1)]));
    }
    // Gives the flow a group list in which "Наука" is known; the row "Наука | Разное" relies on
    // it.
    sheet::Sheet& groups = book->add_sheet("Группы рубрик");
    groups.set_value(1, 1, wb::Value::text("Наука"));
    // A name that is not an issue range; after the first click the book holds only the two vol_
    // names, so the index build drops it.
    book->set_name(sheet::Name{"made_by_hand", wb::Range{"Содержание", 1, 1, 1, 1}, ""});
    return book;
}

class CheckFlow : public ::testing::Test {
protected:
    // The bookmarks folder is made here because the flow writes into it but does not create it.
    CheckFlow() : session(ui) {
        session.app_folder = folder.path();
        session.simple_mode = true;
        std::filesystem::create_directories(folder.path() / "bookmarks");
    }
    void connect(std::shared_ptr<MemoryBook> b) {
        book = std::move(b);
        auto app = std::make_unique<MemoryApp>(folder.path() / "check.xls", book);
        // A raw pointer kept for reading opened, while the session owns the MemoryApp.
        engine = app.get();
        session.excel_app = std::move(app);
    }
    // Sorted because directory order is unspecified.
    std::vector<std::string> bookmark_files() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder.path() / "bookmarks"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string bookmarks(const std::string& file_key) {
        return read_file(folder.path() / "bookmarks" / (file_key + ".htm"));
    }

    test::TempFolder folder;
    ChoosingUi ui;
    Session session;
    std::shared_ptr<MemoryBook> book;
    MemoryApp* engine = nullptr;
    CheckFlowState state;
};

// Expected first line of every bookmarks file, with CRLF endings like the rest of the HTML.
const std::string kStyle = "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">\r\n";

TEST_F(CheckFlow, FirstClickIndexesAndWritesCheckingBookmarksLaterClicksOnlyWrite) {
    connect(make_checked_book({{"", "", "Июньская", "4", "", "06", "1995"},
                               {"Разное", "", "Майская", "9", "а1", "05", "1995"},
                               {"", "", "Хвост", "30", "д1", "05", "1995"},
                               {"Наука | Разное", "А. ИВАНОВ", "Свет", "3", "", "05", "1995"}}));
    ui.files = {folder.path() / "check.xls"};
    simple_volume_click(session, state);

    EXPECT_EQ(state.action, CheckFlowState::Action::BookmarksOnly);
    EXPECT_EQ(state.button_caption, "Построить оглавление заново");
    EXPECT_EQ(state.group_caption, "1995_05");
    EXPECT_TRUE(session.debug_mode);
    EXPECT_GE(book->saves, 1);
    // Names are 1-based and appear in issue order even though the June row was stored first.
    ASSERT_EQ(book->name_count(), 2);
    EXPECT_EQ(book->name_item(1).name, "vol_1995_05");
    EXPECT_EQ(book->name_item(2).name, "vol_1995_06");
    EXPECT_EQ(bookmark_files(), (std::vector<std::string>{"1995_05.htm", "1995_06.htm"}));
    // Sorted by page: row 0 is page 3, so the group opens there.
    EXPECT_EQ(bookmarks("1995_05"),
              kStyle +
                  "<ul>\r\n"
                  "<li><a href=\"#3\">[Разное] <font color=red> - сборная рубрика</font></a></li>\r\n"
                  "<ul>\r\n"
                  "<li><a href=\"#3\">[<font color=blue>Наука | Разное</font>] (<font color=green>А. ИВАНОВ"
                  "</font>) — Свет (стр. 3)</a></li>\r\n"
                  "<li><a href=\"#9\">[<font color=blue>Разное</font>] Майская (стр. 9, связь \"<font "
                  "color=red>а1</font>\")</a></li>\r\n"
                  "<ul>\r\n"
                  "<li><a href=\"#30\">Хвост (стр. 30, связь \"<font color=red>д1</font>\")</a></li>\r\n"
                  "</ul>\r\n"
                  "</ul>\r\n"
                  "</ul>\r\n");
    EXPECT_TRUE(session.errors.empty());

    // The editor corrects the workbook; the next click only rewrites the bookmarks.
    const int saves = book->saves;
    // Row 2, column 3 lies in the 1995_05 group after indexing: the rewritten 1995_05 bookmarks
    // carry the new text.
    book->find_sheet("Содержание")->set_value(2, 3, wb::Value::text("Исправлено"));
    simple_volume_click(session, state);
    // The second click saves nothing and opens nothing; it reads the workbook already open in the
    // session.
    EXPECT_EQ(book->saves, saves);
    EXPECT_EQ(engine->opened, 1);
    EXPECT_NE(bookmarks("1995_05").find("Исправлено"), std::string::npos);
    // Each run ends with its result: how many files, where, the first one shown.
    const std::string result =
        "Проверка закончена: файлов закладок 2, в папке " + cp1251::path_text(folder.path() / "bookmarks");
    EXPECT_EQ(ui.statuses.back(), result);
    // One entry per click: each run shows the first file, 1995_05.htm.
    EXPECT_EQ(ui.shown, (std::vector<std::filesystem::path>{folder.path() / "bookmarks/1995_05.htm",
                                                            folder.path() / "bookmarks/1995_05.htm"}));
    EXPECT_EQ(check_result(session).size(), 2u);
}

TEST_F(CheckFlow, AnotherWorkbookCanBeChosenAfterASuccessfulCheck) {
    connect(make_checked_book({{"", "", "Свет", "1", "", "05", "1995"}}));
    ui.files = {folder.path() / "check.xls"};
    simple_volume_click(session, state);
    ASSERT_EQ(state.action, CheckFlowState::Action::BookmarksOnly);
    ASSERT_EQ(engine->opened, 1);

    // The dialog is asked again; the workbook chosen is opened anew.
    std::vector<std::string> captions;
    // on_change fires on each state change, so captions records the button passing through its
    // first state while the workbook is reopened.
    state.on_change = [&] { captions.push_back(state.button_caption); };
    choose_another_workbook(session, state);
    EXPECT_EQ(engine->opened, 2);
    EXPECT_EQ(state.action, CheckFlowState::Action::BookmarksOnly);
    EXPECT_EQ(captions.front(), "Открыть файл");
    EXPECT_EQ(captions.back(), "Построить оглавление заново");

    // Cancelled: nothing open, the button in its first state.
    ui.files.clear();
    // A cancelled dialog throws and also resets the state and closes the previously open workbook.
    EXPECT_THROW(choose_another_workbook(session, state), StageError);
    EXPECT_EQ(state.action, CheckFlowState::Action::WholeFlow);
    EXPECT_EQ(state.button_caption, "Открыть файл");
    EXPECT_FALSE(session.content_book);
}

TEST_F(CheckFlow, CancelledChoiceLeavesTheButtonAbleToChooseAgain) {
    connect(make_checked_book({{"", "", "Свет", "1", "", "05", "1995"}}));
    int changes = 0;
    state.on_change = [&] { ++changes; };
    EXPECT_THROW(simple_volume_click(session, state), StageError);  // the dialog was cancelled
    EXPECT_EQ(state.action, CheckFlowState::Action::WholeFlow);
    EXPECT_EQ(state.button_caption, "Открыть файл");
    // A click cancelled at the dialog changes no state, so on_change is never called.
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(session.debug_mode);
    EXPECT_TRUE(bookmark_files().empty());

    ui.files = {folder.path() / "check.xls"};
    simple_volume_click(session, state);
    EXPECT_EQ(state.action, CheckFlowState::Action::BookmarksOnly);
    EXPECT_EQ(state.button_caption, "Построить оглавление заново");
    EXPECT_EQ(state.group_caption, "1995_05");
    EXPECT_EQ(bookmark_files(), std::vector<std::string>{"1995_05.htm"});
}

// The button passes to its second state only after a check succeeded: a
// failure anywhere in the flow closes the workbook, and the next click
// chooses and opens one again.
TEST_F(CheckFlow, AFailureLeavesTheButtonAbleToChooseAgain) {
    struct Case {
        const char* failing;  // the step that fails
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"open", {"open", "open", "index", "local"}},
        {"index", {"open", "index", "open", "index", "local"}},
        {"local", {"open", "index", "local", "open", "index", "local"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        connect(make_checked_book({{"", "", "Свет", "1", "", "05", "1995"}}));
        ui.files = {folder.path() / "check.xls"};
        // Without this a workbook left open by the previous case would let the flow skip opening.
        session.content_book.reset();
        CheckFlowState st;
        std::vector<std::string> calls;
        bool fail = true;
        // Wraps a real stage: records its name, runs the stage, then throws after it if it is the
        // failing one, so the stage's own work is done before the failure. Example "index": open,
        // index (throws); the retry runs open, index, local.
        const auto step = [&](const char* name, const std::function<void(Session&)>& real) {
            return [&, name, real](Session& s) {
                calls.push_back(name);
                real(s);
                if (fail && std::string(name) == c.failing) throw StageError("Не могу прочитать данные!");
            };
        };
        st.steps.Open_Content_Book = step("open", Open_Content_Book);
        st.steps.Initiate_Data = step("index", Initiate_Data);
        st.steps.Local_Content_Create = step("local", Local_Content_Create);
        EXPECT_THROW(simple_volume_click(session, st), StageError);
        EXPECT_EQ(st.action, CheckFlowState::Action::WholeFlow);
        EXPECT_EQ(st.button_caption, "Открыть файл");
        // A failure also restores the group caption to its starting text.
        EXPECT_EQ(st.group_caption, "Оглавление");
        EXPECT_FALSE(session.content_book);
        fail = false;
        simple_volume_click(session, st);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(st.action, CheckFlowState::Action::BookmarksOnly);
        // Each case's fresh MemoryApp starts at zero: one open for the failed click, one for the
        // retry.
        EXPECT_EQ(engine->opened, 2);
    }
}

TEST_F(CheckFlow, WorkbookWithoutIssuesEmptiesTheGroupCaption) {
    connect(make_checked_book({}));
    ui.files = {folder.path() / "check.xls"};
    simple_volume_click(session, state);
    // No issues, no group: the caption is emptied rather than left at "Оглавление".
    EXPECT_EQ(state.group_caption, "");
    EXPECT_TRUE(bookmark_files().empty());
}

TEST_F(CheckFlow, UnsafeYearWritesNothingOutsideBookmarks) {
    struct Case {
        const char* year;
        // The year becomes the first part of the issue key, so "../x" yields "../x_05" and "a\\b"
        // yields "a\\b_05", keys that would name a path outside bookmarks if used as file names.
        const char* report;  // "" when the index build already refuses the key
    };
    const Case cases[] = {
        {"../x", ""},
        {"a\\b", "Ключ номера содержит недопустимые символы (a\\b_05)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        test::TempFolder app_folder;
        NullUi quiet;
        // Built with a quiet UI, then given the chooser so only the dialog answers come from the
        // test.
        Session s(quiet);
        s.app_folder = app_folder.path();
        std::filesystem::create_directories(app_folder.path() / "bookmarks");  // made at start-up
        s.simple_mode = true;
        ChoosingUi chooser;
        chooser.files = {app_folder.path() / "check.xls"};
        s.ui = &chooser;
        s.excel_app = std::make_unique<MemoryApp>(app_folder.path() / "check.xls",
                                                  make_checked_book({{"", "", "Свет", "1", "", "05", c.year}}));
        CheckFlowState st;
        // Only StageError is tolerated; the check is on what was written, whether or not the flow
        // finished.
        try {
            simple_volume_click(s, st);
        } catch (const StageError&) {
            // The index build may refuse such a key as a range name.
        }
        std::vector<std::string> everything;
        // Any file written anywhere under the app folder, including bookmarks/../x_05.htm landing
        // beside it, shows up in this listing; an empty bookmarks folder is the only entry
        // expected.
        for (const auto& e : std::filesystem::recursive_directory_iterator(app_folder.path()))
            everything.push_back(std::filesystem::relative(e.path(), app_folder.path()).generic_string());
        EXPECT_EQ(everything, std::vector<std::string>{"bookmarks"});
        // The one place the walk above cannot see: the folder above the app folder.
        EXPECT_FALSE(std::filesystem::exists(app_folder.path().parent_path() / "x_05.htm"));
        std::vector<std::string> messages;
        for (const auto& e : s.errors.entries()) messages.push_back(e.message);
        // For "../x" the error list is not checked, since the index build refuses that key before
        // bookmarks are written.
        if (*c.report) {
            EXPECT_EQ(messages, std::vector<std::string>{c.report});
        }
    }
}

}  // namespace
}  // namespace ogl
