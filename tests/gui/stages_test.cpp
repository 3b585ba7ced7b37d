// The window running the program's own stages on a copy of the sample
// archive (examples/archive: content.xls and twelve issue workbooks).
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

#include "app/gui/error_log_view.h"
#include "app/gui/html_preview.h"
#include "app/gui/main_window.h"
#include "app/gui/qt_text.h"
#include "gui/gui_fixture.h"

namespace ogl::gui {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::scratch_folder;
using testing::ScriptedDialogs;
using testing::write_bytes;

void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

fs::path sample_archive(const std::string& name) {
    const fs::path folder = scratch_folder(name);
    fs::copy(fs::path(OGL_SOURCE_DIR) / "examples" / "archive", folder, fs::copy_options::recursive);
    return folder;
}

QStringList issue_workbooks(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder / "issues")) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    QStringList out;
    for (const auto& f : files) out.append(qpath(f));
    return out;
}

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
    EXPECT_TRUE(w.html_preview->toPlainText().contains(qs("Тевралин 1990 - 2005")));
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

}  // namespace
}  // namespace ogl::gui
