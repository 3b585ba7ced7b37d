// The window running the program's own stages on a copy of the sample
// archive (examples/archive: content.xls and twelve issue workbooks).
#include <gtest/gtest.h>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>

#include "app/gui/error_log_view.h"
#include "app/gui/html_preview.h"
#include "app/gui/main_window.h"
#include "app/gui/qt_text.h"
#include "gui/gui_fixture.h"
#include "spreadsheet/book.h"

namespace ogl::gui {
namespace {

namespace fs = std::filesystem;
using testing::issue_workbooks;
using testing::read_bytes;
using testing::sample_archive;
using testing::scratch_folder;
using testing::ScriptedDialogs;
using testing::write_bytes;

void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

TEST(WindowOnSampleArchive, StartUpOpensTheContentsWorkbookOnlyInBuildMode) {
    for (const bool simple : {false, true}) {
        SCOPED_TRACE(simple ? "check mode" : "build mode");
        const fs::path folder = sample_archive(simple ? "open_check" : "open_build");
        if (simple) write_bytes(folder / "!simple_mode.txt", "");
        ScriptedDialogs dialogs;
        TForm1 w(folder, dialogs, program_stages());
        w.report_start_up_error();
        EXPECT_TRUE(dialogs.errors().empty());
        EXPECT_EQ(w.session().content_book != nullptr, !simple);
        EXPECT_TRUE(fs::is_directory(folder / "bookmarks"));
    }
}

TEST(WindowOnSampleArchive, MissingContentsWorkbookIsReportedAndTheWindowWorks) {
    const fs::path folder = sample_archive("no_content");
    fs::remove(folder / "content.xls");
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, program_stages());
    w.report_start_up_error();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], qs("Не могу открыть книгу!"));
    EXPECT_EQ(w.PageControl1->currentWidget(), w.complex_tab);
    EXPECT_EQ(w.edt_volumes->count(), 0);
    EXPECT_TRUE(w.btn_Collect_Data->isEnabled());
}

// The contents workbook missing, damaged, or without its sheet "Содержание":
// every stage that needs it says so once, in a message box and in the error
// log, with the reason; the bars and the status come back to rest; and the
// next run opens the workbook anew, so a repaired file works without a
// restart.
TEST(WindowOnSampleArchive, EveryStageShowsWhyItCannotUseTheContentsWorkbookAndTriesAgain) {
    enum class Broken { Missing, Damaged, NoContentsSheet };
    struct Stage {
        const char* name;
        QPushButton* TForm1::*button;
    };
    const Stage stages[] = {{"collect", &TForm1::btn_Collect_Data},
                            {"index", &TForm1::btn_Initiate_Data},
                            {"build", &TForm1::btn_Create_Global_Content},
                            {"publish", &TForm1::btn_Publish}};
    struct Case {
        Broken broken;
        const char* label;
        QString message;  // the headline
        QString reason;   // part of what lay behind it
    };
    const Case cases[] = {
        {Broken::Missing, "missing", qs("Не могу открыть книгу!"), "content.xls"},
        {Broken::Damaged, "damaged", qs("Не могу открыть книгу!"), "content.xls"},
        {Broken::NoContentsSheet, "no sheet", QString(), qs("не найден в книге content.xls")},
    };
    for (const Case& c : cases) {
        for (const Stage& stage : stages) {
            // Publishing reads no sheet of the workbook.
            if (c.broken == Broken::NoContentsSheet && std::string(stage.name) == "publish") continue;
            SCOPED_TRACE(std::string(c.label) + " / " + stage.name);
            const fs::path folder = sample_archive(std::string("broken_") + stage.name);
            const std::string good = read_bytes(folder / "content.xls");
            if (c.broken == Broken::Missing) fs::remove(folder / "content.xls");
            if (c.broken == Broken::Damaged) write_bytes(folder / "content.xls", good.substr(0, good.size() / 3));
            if (c.broken == Broken::NoContentsSheet) {
                sheet::Book book;
                book.add_sheet("Авторы").set_value(1, 1, wb::Value::text("А. ИВАНОВ"));
                book.save_as(folder / "content.xls", sheet::FileFormat::Xls);
            }
            ScriptedDialogs dialogs;
            dialogs.yes = true;
            dialogs.open_answers.push_back(issue_workbooks(folder));
            TForm1 w(folder, dialogs, program_stages());
            w.report_start_up_error();
            const std::size_t shown_at_start = dialogs.errors().size();
            const std::size_t logged_at_start = w.session().errors.size();
            EXPECT_EQ(shown_at_start, c.broken == Broken::NoContentsSheet ? 0u : 1u);
            EXPECT_EQ(logged_at_start, shown_at_start);

            QTest::mouseClick(w.*stage.button, Qt::LeftButton);
            ASSERT_EQ(dialogs.errors().size(), shown_at_start + 1);
            const auto& shown = dialogs.asked.back();
            if (!c.message.isEmpty()) {
                EXPECT_EQ(shown.text, c.message);
            }
            // The reason: what lay behind the headline, or the message itself.
            const QString whole = shown.folder.isEmpty() ? shown.text : shown.text + " (" + shown.folder + ")";
            EXPECT_TRUE(whole.contains(c.reason)) << whole.toStdString();
            // Collecting lists the sample's faulty rows before it fails.
            ASSERT_GE(w.session().errors.size(), logged_at_start + 1);
            const std::string logged = w.session().errors.entries().back().message;
            EXPECT_EQ(qs(logged), whole);
            EXPECT_EQ(w.StatusBar1->text(), qs("Остановлено: ") + shown.text);
            EXPECT_EQ(w.local_progress->value(), 0);
            EXPECT_EQ(w.global_progress->value(), 0);
            EXPECT_FALSE(w.busy());
            EXPECT_TRUE(w.Panel2->isEnabled());

            // Repaired while the window runs: the next stage opens it.
            write_bytes(folder / "content.xls", good);
            QTest::mouseClick(w.btn_Initiate_Data, Qt::LeftButton);
            EXPECT_EQ(dialogs.errors().size(), shown_at_start + 1) << dialogs.errors().back().toStdString();
            EXPECT_TRUE(w.session().content_book != nullptr);
            EXPECT_EQ(w.StatusBar1->text(), qs("Готово"));
        }
    }
}

TEST(WindowOnSampleArchive, CollectButtonGathersTheChosenWorkbooks) {
    const fs::path folder = sample_archive("collect");
    const std::string before = read_bytes(folder / "content.xls");
    ScriptedDialogs dialogs;
    dialogs.yes = true;
    dialogs.open_answers.push_back(issue_workbooks(folder));
    TForm1 w(folder, dialogs, program_stages());
    click(w.btn_Collect_Data);

    ASSERT_TRUE(dialogs.errors().empty()) << dialogs.errors()[0].toStdString();
    ASSERT_EQ(dialogs.count("question"), 1);
    const auto& question = dialogs.asked[1];
    EXPECT_EQ(question.caption, qs("Выбор способа обработки XLS файлов"));
    EXPECT_EQ(question.text, qs("Использовать интерполяцию года-номера-ответственного по первой статье в файлах?"));
    EXPECT_EQ(w.StatusBar1->text(), "Ok");
    EXPECT_EQ(w.global_progress->value(), w.global_progress->maximum());
    EXPECT_NE(read_bytes(folder / "content.xls"), before);
    // The sample holds a few faulty rows; each is one numbered entry.
    QTreeWidget* log = w.GroupBox1->ErrorLog_list();
    ASSERT_GT(log->topLevelItemCount(), 0);
    EXPECT_EQ(log->topLevelItem(log->topLevelItemCount() - 1)->text(0), QString::number(log->topLevelItemCount()));
}

TEST(WindowOnSampleArchive, CancelledCollectionLeavesTheWorkbookAlone) {
    const fs::path folder = sample_archive("collect_cancel");
    const std::string before = read_bytes(folder / "content.xls");
    ScriptedDialogs dialogs;  // the open dialog is cancelled
    TForm1 w(folder, dialogs, program_stages());
    click(w.btn_Collect_Data);
    EXPECT_EQ(read_bytes(folder / "content.xls"), before);
    EXPECT_FALSE(w.busy());
}

// The three stages one after another, as a user runs them.
TEST(WindowOnSampleArchive, ThreeStagesWriteTheArchivePagesAndShowTheCumulativeOne) {
    // A space in the folder's path brings the path warning of the build.
    const fs::path folder = sample_archive("whole run");
    ScriptedDialogs dialogs;
    dialogs.yes = true;
    dialogs.open_answers.push_back(issue_workbooks(folder));
    TForm1 w(folder, dialogs, program_stages());
    click(w.btn_Collect_Data);
    click(w.btn_Initiate_Data);
    ASSERT_TRUE(dialogs.errors().empty()) << dialogs.errors()[0].toStdString();
    // The issue list holds the twelve issues, the first one selected.
    ASSERT_EQ(w.edt_volumes->count(), 12);
    EXPECT_EQ(w.edt_volumes->currentText(), "1992_01");

    click(w.btn_Create_Global_Content);
    ASSERT_TRUE(dialogs.errors().empty()) << dialogs.errors()[0].toStdString();
    ASSERT_EQ(dialogs.count("warning"), 1);
    for (const char* file : {"!do_all.bat", "all_content.htm", "all_authors.htm", "all_rubriks.htm",
                             "all_bookmarks.htm", "bookmarks/1995_06.htm", "bookmarks/1992_05_06.htm"})
        EXPECT_TRUE(fs::is_regular_file(folder / file)) << file;
    EXPECT_EQ(w.StatusBar1->text(), qs("Готово"));
    EXPECT_EQ(w.global_progress->value(), 6);
    EXPECT_EQ(w.global_progress->maximum(), 6);
    EXPECT_EQ(w.html_preview->source(), QUrl::fromLocalFile(qpath(folder / "all_content.htm")));
    EXPECT_TRUE(testing::page_text(*w.html_preview).contains(qs("Тевралин 1990 - 2005")));
}

TEST(WindowOnSampleArchive, CheckModeWritesTheBookmarksOfTheChosenWorkbook) {
    const fs::path folder = sample_archive("check_run");
    write_bytes(folder / "!simple_mode.txt", "");
    // The chosen workbook: the sample's issues collected into content.xls.
    {
        ScriptedDialogs collect_dialogs;
        collect_dialogs.open_answers.push_back(issue_workbooks(folder));
        fs::remove(folder / "!simple_mode.txt");
        TForm1 build(folder, collect_dialogs, program_stages());
        click(build.btn_Collect_Data);
        ASSERT_TRUE(collect_dialogs.errors().empty());
        write_bytes(folder / "!simple_mode.txt", "");
    }
    ScriptedDialogs dialogs;
    dialogs.open_answers.push_back({qpath(folder / "content.xls")});
    TForm1 w(folder, dialogs, program_stages());
    click(w.btn_simple_volume);
    ASSERT_TRUE(dialogs.errors().empty()) << dialogs.errors()[0].toStdString();
    EXPECT_FALSE(dialogs.asked[0].multiple);
    EXPECT_EQ(w.btn_simple_volume->text(), qs("Построить оглавление заново"));
    // The group box names the first issue of the list; its bookmarks file is there.
    ASSERT_GT(w.edt_volumes->count(), 0);
    EXPECT_EQ(w.grp_simple_volume->title(), w.edt_volumes->itemText(0));
    const fs::path first = folder / "bookmarks" / (w.edt_volumes->itemText(0).toStdString() + ".htm");
    ASSERT_TRUE(fs::is_regular_file(first));

    // The second click rewrites the bookmarks files alone.
    fs::remove(first);
    click(w.btn_simple_volume);
    EXPECT_TRUE(fs::is_regular_file(first));
    EXPECT_EQ(dialogs.count("open"), 1);
}

// The sample's check folder, as an editor uses it: a wrong workbook first (an
// issue workbook, without the reference sheets), then the check workbook.
TEST(WindowOnSampleArchive, SampleCheckFolderChecksItsWorkbookAndShowsTheResult) {
    const fs::path archive = sample_archive("check_sample");
    const fs::path folder = archive / "check";
    const fs::path book = folder / "check_1995.xls";
    ScriptedDialogs dialogs;
    dialogs.open_answers.push_back({qpath(archive / "issues" / "1995_01.xls")});
    dialogs.open_answers.push_back({qpath(book)});
    TForm1 w(folder, dialogs, program_stages());
    ASSERT_TRUE(w.session().simple_mode);
    const QString first = qs("Открыть файл");

    click(w.btn_simple_volume);
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(w.btn_simple_volume->text(), first) << "a failed check leaves the button choosing";
    EXPECT_FALSE(w.btn_simple_other->isEnabled());
    EXPECT_TRUE(w.StatusBar1->text().startsWith(qs("Остановлено: ")));
    EXPECT_FALSE(w.session().content_book);

    click(w.btn_simple_volume);
    ASSERT_EQ(dialogs.errors().size(), 1u) << dialogs.errors().back().toStdString();
    EXPECT_EQ(w.btn_simple_volume->text(), qs("Построить оглавление заново"));
    EXPECT_TRUE(w.btn_simple_other->isEnabled());
    EXPECT_EQ(w.grp_simple_volume->title(), "1995_07");
    for (const char* key : {"1995_07", "1995_08"}) {
        EXPECT_TRUE(fs::is_regular_file(folder / "bookmarks" / (std::string(key) + ".htm"))) << key;
        EXPECT_FALSE(fs::exists(archive / "bookmarks" / (std::string(key) + ".htm"))) << key;
    }
    // The result: how many files and where, the first one in the preview,
    // the link marks gone wrong in the log.
    EXPECT_EQ(w.StatusBar1->text(),
              qs("Проверка закончена: файлов закладок 2, в папке ") + qpath(folder / "bookmarks"));
    EXPECT_EQ(w.html_preview->source(), QUrl::fromLocalFile(qpath(folder / "bookmarks" / "1995_07.htm")));
    EXPECT_TRUE(testing::page_text(*w.html_preview).contains(qs("(стр. ")));
    EXPECT_GT(w.session().errors.size(), 0u);

    // Another workbook can be chosen after a success too.
    dialogs.open_answers.push_back({qpath(book)});
    click(w.btn_simple_other);
    EXPECT_EQ(dialogs.count("open"), 3);
    EXPECT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(w.btn_simple_volume->text(), qs("Построить оглавление заново"));
}

}  // namespace
}  // namespace ogl::gui
