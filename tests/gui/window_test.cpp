// The window driven through its widgets: start-up in both modes, the stage
// buttons with stages of the test's own, the check-mode button's two states,
// the error log, the preview.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "app/gui/error_log_view.h"
#include "app/gui/html_preview.h"
#include "app/gui/main_window.h"
#include "app/gui/qt_text.h"
#include "gui/gui_fixture.h"
#include "spreadsheet/book.h"

namespace ogl::gui {
namespace {

using testing::quiet_stages;
using testing::read_bytes;
using testing::scratch_folder;
using testing::ScriptedDialogs;
using testing::write_bytes;

// Sends a real left-button press and release through the event system, so a disabled button
// ignores it as it would ignore a user, unlike calling its slot directly.
void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// ------------------------------------------------------------------ start-up

TEST(WindowStartUp, ModeFileChoosesTheTabAndBookmarksFolderIsMade) {
    // Each case pairs whether the mode marker file exists with the object name of the tab that
    // should be current; the loop covers both start-up modes in one test.
    struct Case {
        bool mode_file;
        const char* shown_tab;
    };
    // Without the marker the complex tab is expected, with it the simple tab; in each case exactly
    // one of the two tabs is visible.
    for (const Case c : {Case{false, "complex_tab"}, Case{true, "simple_tab"}}) {
        // Labels a failing expectation with the tab name, so the two cases can be told apart.
        SCOPED_TRACE(c.shown_tab);
        // Each case gets its own scratch folder, so the marker file written for the second case
        // cannot reach the first.
        const auto folder = scratch_folder(std::string("mode_") + c.shown_tab);
        // The marker is written empty: only whether the file exists decides the mode.
        if (c.mode_file) write_bytes(folder / "!simple_mode.txt", "");  // only its presence counts
        ScriptedDialogs dialogs;
        TForm1 w(folder, dialogs, quiet_stages());
        // Building the window must leave a bookmarks subfolder in the given folder.
        EXPECT_TRUE(std::filesystem::is_directory(folder / "bookmarks"));
        EXPECT_EQ(w.session().simple_mode, c.mode_file);
        EXPECT_EQ(w.PageControl1->currentWidget()->objectName(), c.shown_tab);
        EXPECT_EQ(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.simple_tab)), c.mode_file);
        EXPECT_EQ(w.PageControl1->isTabVisible(w.PageControl1->indexOf(w.complex_tab)), !c.mode_file);
        EXPECT_TRUE(w.session().excel_app != nullptr);
        EXPECT_EQ(w.windowTitle(), qs("Оглавление для Тевралин, вер. 2007.01.12"));
    }
}

TEST(WindowStartUp, FailureIsShownOnceAndTheWindowOpensInItsMode) {
    const auto folder = scratch_folder("startup_failure");
    write_bytes(folder / "!simple_mode.txt", "");
    StageEntries stages = quiet_stages();
    // Sets the folder and simple mode before throwing, so the test can check that the window still
    // opens in the mode that was set when the error came.
    stages.start_up = [](Session& s, const std::filesystem::path& f) {
        s.app_folder = f;
        s.simple_mode = true;
        throw StageError("Не могу открыть книгу!");
    };
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, stages);
    EXPECT_TRUE(dialogs.errors().empty()) << "shown once the window is up, not before";
    // Called twice on purpose: the second call must not show the message again, so the dialog
    // count below stays at one.
    w.report_start_up_error();
    w.report_start_up_error();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], qs("Не могу открыть книгу!"));
    // Although start-up failed, the simple tab is current and its button usable, which follows
    // from simple_mode being set before the throw.
    EXPECT_EQ(w.PageControl1->currentWidget(), w.simple_tab);
    EXPECT_TRUE(w.btn_simple_volume->isEnabled());
}

// ---------------------------------------------------------------- the stages

TEST(WindowStages, StatusProgressAndIssueListFollowTheStage) {
    const auto folder = scratch_folder("progress");
    StageEntries stages = quiet_stages();
    // The stage drives the Ui itself: the global bar is set to 0..6 and stepped once, the local
    // bar to 0..3 and stepped once, so the window should show maxima 6 and 3 with values 1 and 1.
    stages.Initiate_Data = [](Session& s) {
        s.ui->progress_setup(Ui::Bar::Global, 0, 6);
        s.ui->set_status("Создание BAT файлов...");
        s.ui->progress_step(Ui::Bar::Global);
        s.ui->progress_setup(Ui::Bar::Local, 0, 3);
        s.ui->progress_step(Ui::Bar::Local);
        s.issue_list.clear();
        // Added as 1995_05, then 1990_01; after sort() index 0 holds 1990_01, which select(0)
        // makes the combo box's current text.
        for (const char* key : {"1995_05", "1990_01"}) s.issue_list.add(key);
        s.issue_list.sort();
        s.issue_list.select(0);
        s.ui->set_status("Готово");
    };
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, stages);
    click(w.btn_Initiate_Data);
    // Only the last status text set by the stage remains; the earlier one is overwritten.
    EXPECT_EQ(w.StatusBar1->text(), qs("Готово"));
    EXPECT_EQ(w.global_progress->maximum(), 6);
    EXPECT_EQ(w.global_progress->value(), 1);
    EXPECT_EQ(w.local_progress->maximum(), 3);
    EXPECT_EQ(w.local_progress->value(), 1);
    ASSERT_EQ(w.edt_volumes->count(), 2);
    EXPECT_EQ(w.edt_volumes->itemText(0), "1990_01");
    EXPECT_EQ(w.edt_volumes->currentText(), "1990_01");
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST(WindowStages, FailingStageIsShownAndTheWindowGoesOn) {
    const auto folder = scratch_folder("failing");
    StageEntries stages = quiet_stages();
    int built = 0;
    // This stage sets a status and then throws. The window must replace that status with a
    // "stopped" text carrying the message, reset the global bar to 0 and log the message exactly
    // once.
    stages.Initiate_Data = [](Session& s) {
        s.ui->set_status("Загрузка листа \"Авторы\"...");
        throw StageError("Не могу прочитать данные в массив!");
    };
    // Counts runs of another stage, to prove the window still takes clicks after the failure.
    stages.Global_Content_Create = [&](Session&) { ++built; };
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, stages);
    click(w.btn_Initiate_Data);
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], qs("Не могу прочитать данные в массив!"));
    // The status says why the stage stopped; the bars are back at rest.
    EXPECT_EQ(w.StatusBar1->text(), qs("Остановлено: Не могу прочитать данные в массив!"));
    EXPECT_EQ(w.global_progress->value(), 0);
    ASSERT_EQ(w.session().errors.size(), 1u) << "and the error log keeps it";
    EXPECT_EQ(w.session().errors.entries()[0].message, "Не могу прочитать данные в массив!");
    // After the failure the window is no longer busy and its button panel is enabled again; the
    // click below proves it, because it raises built to 1.
    EXPECT_FALSE(w.busy());
    EXPECT_TRUE(w.Panel2->isEnabled());
    click(w.btn_Create_Global_Content);
    EXPECT_EQ(built, 1);
}

TEST(WindowStages, FourthButtonPublishesWithStatusAndBothBars) {
    const auto folder = scratch_folder("publish");
    StageEntries stages = quiet_stages();
    int published = 0;
    // Sets up both bars, steps each once and logs a missing file. Add_Error only adds to the
    // session's error log and raises no error dialog, so the stage still counts as succeeded.
    stages.Publish_DjVu = [&](Session& s) {
        ++published;
        s.ui->progress_setup(Ui::Bar::Global, 0, 4);
        s.ui->progress_setup(Ui::Bar::Local, 0, 12);
        s.ui->set_status("Вставка закладок в 1992_05_06.djvu...");
        s.ui->progress_step(Ui::Bar::Local);
        s.ui->progress_step(Ui::Bar::Global);
        s.Add_Error("1995", "03", "---", "Нет файла DjVu номера: /a/1995/1995_03.djvu");
    };
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, stages);
    EXPECT_EQ(w.btn_Publish->text(), qs("4. Вставить закладки в DjVu"));
    // The publish button must sit inside the complex tab.
    EXPECT_TRUE(w.complex_tab->isAncestorOf(w.btn_Publish));
    click(w.btn_Publish);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(w.StatusBar1->text(), qs("Вставка закладок в 1992_05_06.djvu..."));
    EXPECT_EQ(w.global_progress->maximum(), 4);
    EXPECT_EQ(w.global_progress->value(), 1);
    EXPECT_EQ(w.local_progress->maximum(), 12);
    EXPECT_EQ(w.local_progress->value(), 1);
    EXPECT_EQ(w.session().errors.size(), 1u) << "a missing file is an entry of the log, not a failure";
    EXPECT_TRUE(dialogs.errors().empty());

    // A stage that stops (a missing program) is shown in a message box.
    stages.Publish_DjVu = [](Session&) { throw StageError("Не найдена программа djvused"); };
    // A second window over the same folder shares the same dialogs object. The first window's run
    // left no error dialogs, so the one dialog expected now comes from the throwing stage.
    TForm1 w2(folder, dialogs, stages);
    click(w2.btn_Publish);
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], qs("Не найдена программа djvused"));
    // The button panel is enabled again after the stage stopped.
    EXPECT_TRUE(w2.Panel2->isEnabled());
}

TEST(WindowStages, NoSecondStageStartsWhileOneRuns) {
    const auto folder = scratch_folder("reentry");
    StageEntries stages = quiet_stages();
    int collected = 0, indexed = 0;
    // Filled in after construction, so the stage lambda can inspect the window while it runs.
    TForm1* window = nullptr;
    // While this stage runs, the window reports busy and has disabled the other stage buttons. The
    // nested click, the event processing and the direct handler calls inside it must all be
    // ignored.
    stages.btn_Collect_DataClick = [&](Session& s) {
        ++collected;
        EXPECT_TRUE(window->busy());
        EXPECT_FALSE(window->btn_Initiate_Data->isEnabled());
        // Clicks meanwhile (and handlers called directly) start nothing,
        // neither now nor once this stage has ended.
        QTest::mouseClick(window->btn_Initiate_Data, Qt::LeftButton);
        // Processes pending events, so a queued click would be handled here, inside the running
        // stage, rather than later.
        s.ui->process_events();
        window->Initiate_Data();
        window->btn_Collect_DataClick();
    };
    stages.Initiate_Data = [&](Session&) { ++indexed; };
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, stages);
    window = &w;
    click(w.btn_Collect_Data);
    // Flushes anything posted during the stage. indexed staying 0 shows that nothing ran
    // afterwards either. collected staying 1 shows that the direct re-entry into the collect
    // handler did nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(indexed, 0);
    // Once the stage has ended, the stage buttons are enabled again.
    EXPECT_TRUE(w.btn_Initiate_Data->isEnabled());
}

TEST(WindowStages, SwitchesAndQuestionsReachTheStage) {
    const auto folder = scratch_folder("switches");
    StageEntries stages = quiet_stages();
    // Receives a copy of the switches as the stage sees them when it runs.
    BuildSwitches seen;
    bool answer = false;
    std::vector<std::filesystem::path> chosen;
    stages.btn_Collect_DataClick = [&](Session& s) {
        chosen = s.ui->choose_files(s.app_folder, true);
        answer = s.ui->ask_yes_no("Выбор способа обработки XLS файлов",
                                  "Использовать интерполяцию года-номера-ответственного по первой статье в файлах?");
    };
    stages.Global_Content_Create = [&](Session& s) {
        seen = s.switches;
        s.ui->warn("Предупреждение о проблемах", "Путь к папке программы содержит пробелы");
    };
    ScriptedDialogs dialogs;
    dialogs.yes = true;
    // One scripted answer for the single open dialog: two paths, the first with non-ASCII letters,
    // to check that the path reaches the stage unchanged.
    dialogs.open_answers.push_back({QString::fromUtf8(u8"/архив/1995.xls"), "/a/1996.xlsx"});
    TForm1 w(folder, dialogs, stages);

    click(w.btn_Collect_Data);
    // The dialog was opened for multiple selection, in the folder the stage passed, with both xls
    // and xlsx patterns in its filter.
    ASSERT_EQ(dialogs.count("open"), 1);
    EXPECT_TRUE(dialogs.asked[0].multiple);
    EXPECT_EQ(dialogs.asked[0].folder, qpath(folder));
    EXPECT_TRUE(dialogs.asked[0].filter.contains("*.xls") && dialogs.asked[0].filter.contains("*.xlsx"));
    ASSERT_EQ(chosen.size(), 2u);
    // In C++20 a u8 literal is made of char8_t, hence the cast before comparing with std::string.
    EXPECT_EQ(chosen[0].string(), reinterpret_cast<const char*>(u8"/архив/1995.xls"));
    EXPECT_TRUE(answer);
    // asked[1] is the yes/no question, recorded after the open dialog at asked[0].
    EXPECT_EQ(dialogs.asked[1].caption, qs("Выбор способа обработки XLS файлов"));

    // Two of the four check boxes are cleared. The stage must see exactly those two as false and
    // the other two still true.
    w.chk_make_authors->setChecked(false);
    w.chk_make_content->setChecked(false);
    click(w.btn_Create_Global_Content);
    EXPECT_TRUE(seen.make_bookmarks);
    EXPECT_FALSE(seen.make_authors);
    EXPECT_TRUE(seen.make_rubriks);
    EXPECT_FALSE(seen.make_content);
    // A warning raised by the stage appears as one "warning" dialog carrying the stage's caption.
    ASSERT_EQ(dialogs.count("warning"), 1);
    EXPECT_EQ(dialogs.asked.back().caption, qs("Предупреждение о проблемах"));
}

// A workbook that counts the engine's look at the file on disk.
class CountingBook : public sheet::Book {
public:
    using sheet::Book::Book;
    // Counts each call and returns false, whatever the file on disk holds.
    bool refresh() override {
        ++refreshed;
        return false;
    }
    int refreshed = 0;
};

TEST(WindowStages, EveryStageFirstTakesUpTheSavedWorkbook) {
    const auto folder = scratch_folder("refresh");
    // Kept as a shared pointer, so the test holds the same object the session uses and can read
    // its counter.
    auto book = std::make_shared<CountingBook>(folder / "content.xls");
    int refreshed_before_stage = -1;
    StageEntries stages = quiet_stages();
    // Records the count when the second stage starts: one refresh for the collect click and one
    // for this click gives 2, and the third click brings the total to 3.
    stages.Initiate_Data = [&](Session&) { refreshed_before_stage = book->refreshed; };
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, stages);
    // Assigned after construction, so only the three clicks below can cause refreshes.
    w.session().content_book = book;
    click(w.btn_Collect_Data);
    click(w.btn_Initiate_Data);
    click(w.btn_Create_Global_Content);
    EXPECT_EQ(refreshed_before_stage, 2);
    EXPECT_EQ(book->refreshed, 3);
}

TEST(WindowStages, OpenBookHandsTheWorkbookToTheUsersProgram) {
    const auto folder = scratch_folder("open_book");
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, quiet_stages());
    click(w.btn_open_book);  // content.xls is not there yet
    ASSERT_EQ(dialogs.errors().size(), 1u);
    // The last recorded dialog names a path ending in content.xls, and no external open was
    // attempted.
    EXPECT_TRUE(dialogs.asked.back().folder.endsWith("content.xls"));
    EXPECT_EQ(dialogs.count("external"), 0);

    // Any content will do; the file only has to exist for the handoff to be tried.
    write_bytes(folder / "content.xls", "x");
    click(w.btn_open_book);
    ASSERT_EQ(dialogs.count("external"), 1);
    EXPECT_EQ(dialogs.asked.back().text, qpath(folder / "content.xls"));

    // Makes the scripted external open fail, which must show up as a second error dialog.
    dialogs.open_externally_works = false;
    click(w.btn_open_book);
    EXPECT_EQ(dialogs.errors().size(), 2u);
}

// ------------------------------------------------------- the check-mode flow

// The flow itself, the cancelled choice included, is tested in app/; here the
// window shows its states.
TEST(WindowCheckMode, ButtonPassesToItsSecondStateOnceAWorkbookIsOpen) {
    const auto folder = scratch_folder("check_mode");
    write_bytes(folder / "!simple_mode.txt", "");
    std::vector<std::string> calls;
    StageEntries stages = quiet_stages();
    // Only sets content_book; the window's change to its second state follows from the workbook
    // being open.
    stages.Open_Content_Book = [&](Session& s) {
        calls.push_back("open");
        s.content_book = std::make_shared<sheet::Book>(folder / "check.xls");
    };
    stages.Initiate_Data = [&](Session& s) {
        // Records whether debug mode was on when the index ran; "(full)" marks that it was.
        calls.push_back(s.debug_mode ? "index(full)" : "index");
        s.issue_list.clear();
        s.issue_list.add("2003_04");
        s.issue_list.add("2003_05");
        s.issue_list.select(0);
    };
    stages.Local_Content_Create = [&](Session& s) { calls.push_back(s.debug_mode ? "local(full)" : "local"); };
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, stages);
    const QString first = qs("Открыть файл");
    const QString second = qs("Построить оглавление заново");
    // Before any click, the button offers to open a file and has not been rebound.
    EXPECT_EQ(w.btn_simple_volume->text(), first);
    EXPECT_FALSE(w.simple_volume_rebound());

    // The first click runs open, index and local build. The button then shows its second text, the
    // group title becomes the selected issue, and debug mode is turned on while its check box
    // stays hidden.
    click(w.btn_simple_volume);
    EXPECT_EQ(w.btn_simple_volume->text(), second);
    EXPECT_EQ(w.grp_simple_volume->title(), "2003_04");
    EXPECT_TRUE(w.chk_debug_mode->isChecked());
    EXPECT_FALSE(w.chk_debug_mode->isVisible());

    // The second click only rebuilds the local contents: one more "local(full)", with no new open
    // or index.
    click(w.btn_simple_volume);
    EXPECT_TRUE(w.simple_volume_rebound());
    EXPECT_EQ((std::vector<std::string>{"open", "index(full)", "local(full)", "local(full)"}), calls);
    EXPECT_TRUE(dialogs.errors().empty());
}

TEST(WindowCheckMode, WorkbookWithoutIssuesEmptiesTheGroupCaption) {
    const auto folder = scratch_folder("check_empty");
    write_bytes(folder / "!simple_mode.txt", "");
    StageEntries stages = quiet_stages();
    // Initiate_Data is not overridden here, so no issue is selected. The title must then be empty,
    // yet the button still moves to its second state.
    stages.Open_Content_Book = [&](Session& s) { s.content_book = std::make_shared<sheet::Book>(folder / "e.xls"); };
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, stages);
    click(w.btn_simple_volume);
    EXPECT_EQ(w.grp_simple_volume->title(), QString());
    EXPECT_EQ(w.btn_simple_volume->text(), qs("Построить оглавление заново"));
}

// ------------------------------------------------------------- the error log

TEST(WindowErrorLog, NumbersRestartAfterClearingAndSavedBytesAreCp1251) {
    const auto folder = scratch_folder("error_log");
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, quiet_stages());
    // The tree view and the two buttons come from the group box. As the steps below show, Button1
    // clears the log and Button2 saves it.
    QTreeWidget* list = w.GroupBox1->ErrorLog_list();
    EXPECT_EQ(list->headerItem()->text(0), qs("№"));
    EXPECT_EQ(list->headerItem()->text(3), qs("Описание"));
    EXPECT_EQ(list->columnWidth(0), 30);
    EXPECT_EQ(list->columnWidth(1), 70);
    EXPECT_EQ(list->columnWidth(2), 40);

    // One entry, then a clear. The list empties and numbering restarts, so the next two entries
    // get 1 and 2.
    w.session().Add_Error("1995", "05", "12", "Нет автора");
    click(w.GroupBox1->Button1());
    EXPECT_EQ(list->topLevelItemCount(), 0);
    w.session().Add_Error("1995", "05", "", "Нет страницы");
    w.session().Add_Error("----", "--", "---", "Год или номер журнала являются некорректными (19x2_05)");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "1");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "2");
    // Year and number are joined in one column as "year, №number"; an empty page field stays
    // empty.
    EXPECT_EQ(list->topLevelItem(0)->text(1), qs("1995, №05"));
    EXPECT_EQ(list->topLevelItem(0)->text(2), "");

    // Cancelled: nothing written.
    click(w.GroupBox1->Button2());
    // After the cancelled dialog, nothing has appeared in the bookmarks folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "bookmarks"));
    // The save dialog starts in the app folder, lists the Windows-1251 filter first, and its
    // record holds "txt" in the text field.
    ASSERT_EQ(dialogs.count("save"), 1);
    EXPECT_EQ(dialogs.asked[0].folder, qpath(folder));
    EXPECT_EQ(dialogs.asked[0].filter, qs("Текстовые файлы, Windows-1251 (*.txt);;Текстовые файлы, UTF-8 (*.txt)"));
    EXPECT_EQ(dialogs.asked[0].text, "txt");

    // An existing file is replaced, not appended to.
    const auto saved = folder / "log.txt";
    // Longer than the log, so appending or a partial overwrite would leave extra bytes and break
    // the equality below.
    write_bytes(saved, "old content that is longer than the log itself\r\n\r\n\r\n\r\n\r\n\r\n");
    dialogs.save_answer = qpath(saved);
    click(w.GroupBox1->Button2());
    // Each line is "n: year, number, page, text" ending in CRLF, with the text in Windows-1251
    // because that filter is taken when none is chosen.
    EXPECT_EQ(read_bytes(saved), std::string("1: 1995, \xB9"
                                             "05, , \xCD\xE5\xF2 \xF1\xF2\xF0\xE0\xED\xE8\xF6\xFB\r\n"
                                             "2: ----, \xB9--, ---, \xC3\xEE\xE4 \xE8\xEB\xE8 \xED\xEE\xEC\xE5\xF0 "
                                             "\xE6\xF3\xF0\xED\xE0\xEB\xE0 \xFF\xE2\xEB\xFF\xFE\xF2\xF1\xFF "
                                             "\xED\xE5\xEA\xEE\xF0\xF0\xE5\xEA\xF2\xED\xFB\xEC\xE8 (19x2_05)\r\n"));

    // An empty log saves an empty file.
    click(w.GroupBox1->Button1());
    // Saving after a clear truncates the file to nothing.
    click(w.GroupBox1->Button2());
    EXPECT_EQ(read_bytes(saved), "");
    EXPECT_TRUE(dialogs.errors().empty());
}

// The log keeps its newest entry in sight, widens its columns for their
// texts, copies selected rows as tab-separated lines and saves in either code
// page, saying where the file went.
TEST(WindowErrorLog, FollowsNewEntriesCopiesRowsAndSavesInUtf8OnRequest) {
    const auto folder = scratch_folder("error_log_more");
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, quiet_stages());
    // A fixed size and a shown window give the list a real viewport; 60 rows overflow it, so the
    // scroll bar gets a range.
    w.resize(583, 542);
    w.show();
    QTreeWidget* list = w.GroupBox1->ErrorLog_list();
    for (int i = 0; i < 60; ++i) w.session().Add_Error("1992", "05", std::to_string(i), "Нет автора");
    QCoreApplication::processEvents();
    // Above zero and equal to the maximum: the view followed the newest entry.
    EXPECT_GT(list->verticalScrollBar()->value(), 0);
    EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    // "1992, №05" is wider than the designed 70 pixels.
    EXPECT_GE(list->columnWidth(1), list->fontMetrics().horizontalAdvance(qs("1992, №05")));
    // The page column keeps its designed 40 pixels, since the page numbers fit.
    EXPECT_EQ(list->columnWidth(2), 40);

    // Rows are selected out of order, 3 then 1, but the copy comes in list order. Row 1 is entry 2
    // with page 1, and each line is four tab-separated columns ending in a newline.
    list->topLevelItem(3)->setSelected(true);
    list->topLevelItem(1)->setSelected(true);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    const QString copied = qs("2\t1992, №05\t1\tНет автора\n4\t1992, №05\t3\tНет автора\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), copied);

    const auto saved = folder / "log.txt";
    dialogs.save_answer = qpath(saved);
    // Choosing the UTF-8 filter decides the encoding; only the first line is compared below.
    dialogs.save_filter_answer = qs("Текстовые файлы, UTF-8 (*.txt)");
    click(w.GroupBox1->Button2());
    const std::string first =
        "1: 1992, \xE2\x84\x96"
        "05, 0, \xD0\x9D\xD0\xB5\xD1\x82 "
        "\xD0\xB0\xD0\xB2\xD1\x82\xD0\xBE\xD1\x80\xD0\xB0\r\n";
    EXPECT_EQ(read_bytes(saved).substr(0, first.size()), first);
    // The status bar names the file and the encoding used.
    EXPECT_EQ(w.StatusBar1->text(), qs("Журнал ошибок сохранён в ") + qpath(saved) + " (UTF-8)");
    // With no filter answer the save falls back to Windows-1251. The 12 bytes compared are "1:
    // 1992, " (9 bytes), one byte for the sign and "05".
    dialogs.save_filter_answer.clear();
    click(w.GroupBox1->Button2());
    EXPECT_EQ(read_bytes(saved).substr(0, 12),
              "1: 1992, \xB9"
              "05");
    EXPECT_EQ(w.StatusBar1->text(), qs("Журнал ошибок сохранён в ") + qpath(saved) + " (Windows-1251)");
}

// What the window keeps between runs: its size and place, and where each file
// dialog was left in this archive.
TEST(WindowSettings, SizeAndTheDialogsFoldersAreRemembered) {
    const auto folder = scratch_folder("settings");
    const auto issues = folder / "issues";
    std::filesystem::create_directories(issues);
    StageEntries stages = quiet_stages();
    stages.btn_Collect_DataClick = [](Session& s) { s.ui->choose_files(s.app_folder, true); };
    ScriptedDialogs dialogs;
    dialogs.open_answers.push_back({qpath(issues / "1995_01.xls")});
    {
        // The inner scope destroys this window before the second one reads what it kept.
        TForm1 w(folder, dialogs, stages);
        w.show();
        w.setGeometry(40, 50, 700, 600);
        click(w.btn_Collect_Data);
        // On a first run, both dialogs start in the app folder.
        EXPECT_EQ(dialogs.asked.back().folder, qpath(folder));
        dialogs.save_answer = qpath(issues / "log.txt");
        click(w.GroupBox1->Button2());
        EXPECT_EQ(dialogs.asked.back().folder, qpath(folder));
        w.close();
    }
    // A new window on the same folder restores the 700x600 size and starts both dialogs in issues,
    // where each was last left.
    TForm1 w(folder, dialogs, stages);
    EXPECT_EQ(w.size(), QSize(700, 600));
    click(w.btn_Collect_Data);
    EXPECT_EQ(dialogs.asked.back().folder, qpath(issues));
    click(w.GroupBox1->Button2());
    EXPECT_EQ(dialogs.asked.back().folder, qpath(issues));
    // Another archive starts in its own folder; a folder gone is forgotten.
    const auto other = scratch_folder("settings_other");
    // A different app folder does not inherit the remembered folder; it starts in its own.
    TForm1 w2(other, dialogs, stages);
    click(w2.btn_Collect_Data);
    EXPECT_EQ(dialogs.asked.back().folder, qpath(other));
    // Once issues is deleted, the remembered folder is dropped and the open dialog falls back to
    // the app folder.
    std::filesystem::remove_all(issues);
    click(w.btn_Collect_Data);
    EXPECT_EQ(dialogs.asked.back().folder, qpath(folder));
}

TEST(WindowErrorLog, FailedSaveIsReportedAndTheLogKept) {
    const auto folder = scratch_folder("error_log_fail");
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, quiet_stages());
    w.session().Add_Error("2001", "03", "7", "Нет автора");
    // A path inside a folder that does not exist, so the file cannot be created.
    dialogs.save_answer = qpath(folder / "no such folder" / "log.txt");
    click(w.GroupBox1->Button2());
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_TRUE(dialogs.errors()[0].contains(qs("Не могу создать файл"))) << dialogs.errors()[0].toStdString();
    // The log is unchanged: one row in the view and one entry in the session.
    EXPECT_EQ(w.GroupBox1->ErrorLog_list()->topLevelItemCount(), 1);
    EXPECT_EQ(w.session().errors.size(), 1u);
}

// ------------------------------------------------------------- message texts

TEST(MessageText, Cp1251TextWithUtf8FileNames) {
    struct Case {
        std::string bytes;
        QString shown;
    };
    // The cast turns the u8 literal into plain chars holding UTF-8 bytes.
    const std::string utf8_folder = reinterpret_cast<const char*>(u8"/home/редактор/архив");
    // qs_message takes bytes that mix Windows-1251 text with UTF-8 file names. Each case gives the
    // bytes and the expected text; empty bytes must give an empty string.
    for (const Case& c : {
             Case{"Не могу создать файл " + utf8_folder + "/x.txt: No such file",
                  QString::fromUtf8(u8"Не могу создать файл /home/редактор/архив/x.txt: No such file")},
             // A capital letter before "»" is a valid two-byte UTF-8 sequence
             // on its own; it stays Windows-1251.
             Case{"«ОГЛАВЛЕНИЕ»", QString::fromUtf8(u8"«ОГЛАВЛЕНИЕ»")},
             Case{"", QString()},
         }) {
        EXPECT_EQ(qs_message(c.bytes), c.shown) << c.bytes;
    }
}

}  // namespace
}  // namespace ogl::gui
