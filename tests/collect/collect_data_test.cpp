/*
 * Tests btn_Collect_DataClick, which gathers the article rows of chosen issue workbooks into the
 * contents workbook. It asks for files, may ask about interpolation, reads each workbook's
 * contents sheet, cleans the values, replaces the old rows below the header, sorts and saves. Most
 * cases run on MemoryApp, which serves in-memory workbooks by path, and a RecordingUi whose files
 * list stands for the dialog's answer. The error cases check the stage's order: every issue is
 * read before the contents workbook is cleared. On success and on a read failure alike, issue
 * workbooks end closed and the source book released.
 */
#include "collect/collect_data.h"

#include <gtest/gtest.h>

#include "collect_fixture.h"
#include "spreadsheet/engine.h"
#include "temp_folder.h"

namespace ogl {
namespace {

using test::Rows;

// The app is kept as a raw pointer while the session owns it, so tests can add files afterwards;
// the contents book starts with one old row that every successful collect must remove.
class CollectStage : public ::testing::Test {
public:
    CollectStage() : session(ui) {
        auto app_ptr = std::make_unique<test::MemoryApp>();
        app = app_ptr.get();
        session.excel_app = std::move(app_ptr);
        session.app_folder = "/archive";
        contents = test::make_contents_book({{"старая", "строка", "", "1", "", "01", "1990", ""}});
        session.content_book = contents;
    }

    // Registers the workbook under its path and queues that path as a dialog answer, in call
    // order.
    void add_issue(const std::string& path, const Rows& rows, const char* sheet = layout::kContents) {
        app->files[path] = test::make_issue_book(rows, sheet, path);
        ui.files.push_back(path);
    }

    Rows contents_rows() { return test::texts(contents->book.worksheet(layout::kContents)); }

    test::RecordingUi ui;
    Session session;
    test::MemoryApp* app = nullptr;
    std::shared_ptr<test::TestBook> contents;
};

TEST_F(CollectStage, WritesCleanedRowsBelowTheHeaderSortedAndSaves) {
    add_issue("/in/1995_05.xls",
              {
                  {"Наука|Физика", "А. Б. ПЕТРОВ ,В. Г. СИДОРОВ", "Свет  и тень", "010", "а1", "5", "1995", "Иванова"},
                  {"Наука", "", "Продолжение", "2", "д1", "5", "1995", "Иванова"},
                  {"", "", "", "", "", "", "", ""},  // blank: kept as a blank row, sorted last
                  {"Вкладка", "", "Без страницы", "", "", "5", "1995", "Иванова"},
              });
    add_issue("/in/1992_05.xls", {{"Обложка", "", "Первая", "1", "", "05", "1992", "Петрова"}});
    // A cell format of the contents sheet (the text format of column D, say).
    sheet::Sheet& sheet = *contents->book.find_sheet(layout::kContents);
    sheet.set_cell(9, 4, sheet::Cell{wb::Value::text("старое"), 7});

    btn_Collect_DataClick(session);

    // Cleaning seen here: a bar in a rubric gets spaces around it, the space before an author
    // comma moves after it, double spaces collapse, page 010 becomes 10 and number 5 becomes 05.
    // The page-less row is dropped, and rows come out with 1992 first and, within 1995, page 2
    // before page 10.
    EXPECT_EQ(
        contents_rows(),
        (Rows{test::kHeader,
              {"Обложка", "", "Первая", "1", "", "05", "1992", "Петрова"},
              {"Наука", "", "Продолжение", "2", "д1", "05", "1995", "Иванова"},
              {"Наука | Физика", "А. Б. ПЕТРОВ, В. Г. СИДОРОВ", "Свет и тень", "10", "а1", "05", "1995", "Иванова"}}));
    EXPECT_EQ(contents->saves, 1);
    // Only the values were cleared: the format is still there, under no value.
    ASSERT_NE(sheet.cell(9, 4), nullptr);
    EXPECT_EQ(sheet.cell(9, 4)->style, 7u);
    EXPECT_TRUE(sheet.cell(9, 4)->value.is_empty());
    // The page-less row was still reported, with the full path and its row.
    ASSERT_EQ(session.errors.size(), 2u);
    EXPECT_EQ(session.errors.entries()[0].message,
              "Отсутствует одно или несколько обязательных полей (страница, год, номер, ответственный), см. файл "
              "/in/1995_05.xls, строку 5");
    EXPECT_EQ(session.errors.entries()[1].message,
              "Ошибка в формате номера страницы , см. файл /in/1995_05.xls, строку 5");
    EXPECT_EQ(session.errors.entries()[1].journal, "1995, №05");
    EXPECT_EQ(ui.questions,
              (std::vector<std::string>{std::string(kInterpolationCaption) + "|" + kInterpolationQuestion}));
    EXPECT_EQ(ui.file_requests, (std::vector<std::pair<std::filesystem::path, bool>>{{"/archive", true}}));
    EXPECT_EQ(ui.statuses, (std::vector<std::string>{
                               "Объединение файлов...", "Чтение файла 1995_05.xls...", "Чтение файла 1992_05.xls...",
                               "Выгрузка в файл \"content.xls\"...", "Сохранение \"content.xls\"...", "Ok"}));
    EXPECT_EQ(ui.global_pos, 3);
    EXPECT_EQ(ui.local_pos, ui.local_max);
    EXPECT_EQ(app->open_count(), 0);  // every issue workbook closed again
    EXPECT_EQ(session.source_book, nullptr);
}

TEST_F(CollectStage, InterpolationTakesNumberYearResponsibleFromTheFirstArticle) {
    add_issue("/in/a.xls", {
                               {"Наука", "", "Первая", "3", "", "5", "1996", "Иванова"},
                               {"Наука", "", "Вторая", "4", "", "7", "", ""},
                               {"", "", "", "", "", "9", "2001", "Кто-то"},  // blank in interpolation mode: no message
                           });
    ui.answer = true;
    btn_Collect_DataClick(session);
    // With interpolation on, the second article takes number, year and responsible from the first
    // although it gives number 7; the blank row is neither written nor reported.
    EXPECT_EQ(contents_rows(), (Rows{test::kHeader,
                                     {"Наука", "", "Первая", "3", "", "05", "1996", "Иванова"},
                                     {"Наука", "", "Вторая", "4", "", "05", "1996", "Иванова"}}));
    EXPECT_TRUE(session.errors.empty());
}

// An issue with no article rows still clears the old row and saves, leaving only the header.
TEST_F(CollectStage, OnlyHeaderRowsWriteNothingAndKeepTheHeader) {
    add_issue("/in/empty.xls", {});
    btn_Collect_DataClick(session);
    EXPECT_EQ(contents_rows(), (Rows{test::kHeader}));
    EXPECT_EQ(contents->saves, 1);
}

// With no files queued the dialog counts as cancelled: no question, no status, no save.
TEST_F(CollectStage, CancelledDialogDoesNothing) {
    btn_Collect_DataClick(session);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.statuses.empty());
    EXPECT_EQ(contents->saves, 0);
}

// The workbook check comes before the dialog, so no file is requested or opened.
TEST_F(CollectStage, RefusesWithoutAContentsWorkbook) {
    add_issue("/in/a.xls", {{"Н", "", "Т", "1", "", "01", "1995", "И"}});
    session.content_book.reset();
    try {
        btn_Collect_DataClick(session);
        FAIL() << "no error";
    } catch (const StageError& e) {
        EXPECT_STREQ(e.what(), "Не могу открыть книгу!");
    }
    EXPECT_TRUE(ui.file_requests.empty());
    EXPECT_EQ(app->opened, 0);
}

// A workbook that cannot be read stops the stage before the contents workbook
// is touched, whichever file it is and whatever was read before it.
TEST_F(CollectStage, AnUnreadableWorkbookLeavesTheContentsWorkbookUntouched) {
    struct Bad {
        const char* what;
        std::function<void(CollectStage&)> add;
        bool interpolation;
        const char* file;  // named once in the message
    };
    const Bad bad[] = {
        {"missing file", [](CollectStage& t) { t.ui.files.push_back("/in/missing.xls"); }, false, "missing.xls"},
        {"no sheet Содержание",
         [](CollectStage& t) {
             t.add_issue("/in/other.xls", {{"Н", "", "Т", "1", "", "01", "1995", "И"}}, "Лист1");
         },
         false, "other.xls"},
        {"seven columns",
         [](CollectStage& t) {
             auto narrow = std::make_shared<sheet::Book>("/in/narrow.xls");
             test::fill(narrow->add_sheet(layout::kContents),
                        {{"Рубрика", "Автор", "Название", "Стр.", "Связь", "Номер", "Год"},
                         {"Н", "", "Т", "1", "", "01", "1995"}});
             t.app->files["/in/narrow.xls"] = narrow;
             t.ui.files.push_back("/in/narrow.xls");
         },
         false, "narrow.xls"},
        {"no article row with interpolation", [](CollectStage& t) { t.add_issue("/in/header.xls", {}); }, true,
         "header.xls"},
    };
    // Each case starts from a fresh contents book marked saved, with an unsorted Авторы sheet, so
    // any clearing or sorting would show in the snapshot or in modified(); a readable file is
    // queued before the bad one.
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        test::RecordingUi fresh_ui;
        // Assigning a fresh recorder to the member clears what the previous case recorded.
        ui = fresh_ui;
        app->files.clear();
        contents = test::make_contents_book({{"старая", "строка", "", "1", "", "01", "1990", ""}});
        test::fill(contents->book.worksheet(layout::kAuthors), {{"Я"}, {"А"}});
        contents->book.mark_saved();
        session.content_book = contents;
        const auto before = contents->snapshot();

        add_issue("/in/good.xls", {{"Н", "", "Т", "1", "", "01", "1995", "И"}});
        b.add(*this);
        ui.answer = b.interpolation;
        try {
            btn_Collect_DataClick(session);
            FAIL() << "no error";
        } catch (const StageError& e) {
            EXPECT_STREQ(e.what(), "Не могу открыть книгу!");
            const std::size_t first = e.detail().find(b.file);
            EXPECT_NE(first, std::string::npos) << e.detail();
            EXPECT_EQ(e.detail().find(b.file, first + 1), std::string::npos) << e.detail();
        }
        EXPECT_EQ(contents->snapshot(), before);  // not cleared, not sorted
        EXPECT_FALSE(contents->book.modified());
        EXPECT_EQ(contents->saves, 0);
        EXPECT_EQ(app->open_count(), 0);
        EXPECT_EQ(session.source_book, nullptr);
        // The stage stops while reading: the last status is a file read, not the unload or the
        // save.
        EXPECT_EQ(ui.statuses.back().rfind("Чтение файла ", 0), 0u);
    }
}

TEST_F(CollectStage, AFailedWriteIsStillSortedButNotSaved) {
    add_issue("/in/a.xls", {{"Н", "", "Т", "1", "", "01", "1995", "И"}});
    test::fill(contents->book.worksheet(layout::kAuthors), {{"Я"}, {"А"}});
    // Although the write fails, the Авторы sheet ends sorted, and nothing is saved.
    contents->fail_write = true;
    EXPECT_THROW(btn_Collect_DataClick(session), StageError);
    EXPECT_EQ(contents->saves, 0);
    EXPECT_EQ(test::texts(contents->book.worksheet(layout::kAuthors)), (Rows{{"А"}, {"Я"}}));
}

TEST_F(CollectStage, AFailedSortOrSaveEndsTheStageUnsaved) {
    add_issue("/in/a.xls", {{"Н", "", "Т", "1", "", "01", "1995", "И"}});
    // A sort failure on the contents sheet gives its own message and no save.
    contents->fail_sort = {layout::kContents};
    try {
        btn_Collect_DataClick(session);
        FAIL() << "no error";
    } catch (const StageError& e) {
        EXPECT_STREQ(e.what(), "Не могу отсортировать статьи!");
    }
    EXPECT_EQ(contents->saves, 0);

    auto again = test::make_contents_book();
    // A fresh book that fails only on save: the stage throws, and the saving status is the last
    // one shown.
    again->fail_save = true;
    session.content_book = again;
    EXPECT_THROW(btn_Collect_DataClick(session), StageError);
    EXPECT_EQ(ui.statuses.back(), "Сохранение \"content.xls\"...");
}

// Editors type pages, numbers and years as numbers as often as texts.
TEST_F(CollectStage, NumberCellsAreTakenInPlainDecimal) {
    auto book = test::make_issue_book({{"Наука", "", "Т"}});
    auto& sheet = book->worksheet(layout::kContents);
    // Five cells, page through responsible, written from column D of row 2 as numbers and texts;
    // page 7 comes out as 7 and number 5 as 05.
    wb::Block numbers(1, 5);
    numbers.set_number(1, 1, 7);
    numbers.set_text(1, 2, "");
    numbers.set_number(1, 3, 5);
    numbers.set_number(1, 4, 1995);
    numbers.set_text(1, 5, "Иванова");
    sheet.write(2, 4, numbers);
    app->files["/in/numbers.xls"] = book;
    ui.files = {"/in/numbers.xls"};
    btn_Collect_DataClick(session);
    EXPECT_EQ(contents_rows(), (Rows{test::kHeader, {"Наука", "", "Т", "7", "", "05", "1995", "Иванова"}}));
    EXPECT_TRUE(session.errors.empty());
}

// The issue workbooks read from disk by the engine, one of each format.
TEST(CollectFromFiles, XlsAndXlsxIssueWorkbooks) {
    // One issue is saved as xlsx and one as xls, so the engine opens each from disk; page 2 of
    // b.xls is written before page 10 of a.xlsx, though a.xlsx was picked first.
    const test::TempFolder folder;
    const auto& dir = folder.path();
    test::make_issue_book({{"Наука", "А. Б. ПЕТРОВ", "Вторая", "10", "", "05", "1995", "Иванова"}})
        ->save_as(dir / "a.xlsx", sheet::FileFormat::Xlsx);
    test::make_issue_book({{"Наука", "", "Первая", "2", "", "05", "1995", "Иванова"}})
        ->save_as(dir / "b.xls", sheet::FileFormat::Xls);

    test::RecordingUi ui;
    ui.files = {dir / "a.xlsx", dir / "b.xls"};
    Session session(ui);
    auto engine = std::make_unique<sheet::Engine>();
    const sheet::Engine& opened = *engine;
    session.excel_app = std::move(engine);
    auto contents = test::make_contents_book();
    session.content_book = contents;
    btn_Collect_DataClick(session);

    EXPECT_EQ(test::texts(contents->book.worksheet(layout::kContents)),
              (Rows{test::kHeader,
                    {"Наука", "", "Первая", "2", "", "05", "1995", "Иванова"},
                    {"Наука", "А. Б. ПЕТРОВ", "Вторая", "10", "", "05", "1995", "Иванова"}}));
    // Every workbook the engine opened is closed again by the end of the stage.
    EXPECT_EQ(opened.open_count(), 0);
}

}  // namespace
}  // namespace ogl
