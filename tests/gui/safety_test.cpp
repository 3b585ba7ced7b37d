// The window when another program works on the archive, when the
// spreadsheet program has content.xls open, when a collect would drop issues,
// and restoring a kept version.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "app/gui/main_window.h"
#include "app/gui/qt_text.h"
#include "common/cp1251.h"
#include "gui/gui_fixture.h"
#include "session/archive_lock.h"
#include "session/backups.h"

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

// The window on the sample archive after a collect of all its issues.
void collect_all(TForm1& w, ScriptedDialogs& dialogs) {
    dialogs.yes = true;
    dialogs.open_answers.push_back(issue_workbooks(w.session().app_folder, 12));
    click(w.btn_Collect_Data);
    ASSERT_TRUE(dialogs.errors().empty());
    dialogs.asked.clear();
}

// Another program's stage holds the archive: every button says who, changes
// nothing, and the window works again once the other stage has ended.
TEST(WindowSafety, ABusyArchiveIsReportedAndTheWindowStaysUsable) {
    const fs::path folder = sample_archive("busy");
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, program_stages());
    collect_all(w, dialogs);
    const std::string before = read_bytes(folder / "content.xls");
    {
        ArchiveLock other(folder, Stage::Index, "oglavlenie-cli");
        for (QPushButton* b : {w.btn_Initiate_Data, w.btn_Create_Global_Content, w.btn_Publish}) {
            dialogs.asked.clear();
            click(b);
            ASSERT_EQ(dialogs.errors().size(), 1u) << qPrintable(b->objectName());
            EXPECT_TRUE(dialogs.errors()[0].startsWith(qs("Архив занят: идёт индексирование, пользователь ")))
                << qPrintable(dialogs.errors()[0]);
            EXPECT_TRUE(b->isEnabled());
            EXPECT_FALSE(w.busy());
        }
        EXPECT_EQ(read_bytes(folder / "content.xls"), before);
    }
    dialogs.asked.clear();
    click(w.btn_Initiate_Data);
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_NE(read_bytes(folder / "content.xls"), before);
}

// The spreadsheet program's lock file: the window asks; "Отмена" stops the
// stage, "Продолжить" saves all the same.
TEST(WindowSafety, AnOpenWorkbookIsNamedAndTheUserMayGoOn) {
    const fs::path folder = sample_archive("office_lock");
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, program_stages());
    collect_all(w, dialogs);
    const std::string before = read_bytes(folder / "content.xls");
    write_bytes(folder / ".~lock.content.xls#", cp1251::to_utf8(",maria,editor-pc,17.12.2026 10:42,file:///x;"));

    click(w.btn_Initiate_Data);  // no answer queued: the last option, "Отмена"
    ASSERT_EQ(dialogs.count("choice"), 1);
    EXPECT_TRUE(dialogs.asked[0].text.startsWith(
        qs("Файл content.xls открыт в редакторе таблиц: пользователь maria, компьютер editor-pc")))
        << qPrintable(dialogs.asked[0].text);
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(read_bytes(folder / "content.xls"), before);

    dialogs.asked.clear();
    dialogs.choices.push_back(0);  // "Продолжить"
    click(w.btn_Initiate_Data);
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_NE(read_bytes(folder / "content.xls"), before);
    // The answer held for that run only.
    dialogs.asked.clear();
    click(w.btn_Initiate_Data);
    EXPECT_EQ(dialogs.count("choice"), 1);
}

// A collect of fewer issues than content.xls holds names them; the user may
// go on, keep the others (update) or cancel.
TEST(WindowSafety, CollectAsksBeforeDroppingIssues) {
    const fs::path folder = sample_archive("drop");
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, program_stages());
    collect_all(w, dialogs);
    EXPECT_EQ(dialogs.count("choice"), 0);  // nothing dropped
    dialogs.open_answers.push_back(issue_workbooks(folder, 12));
    click(w.btn_Collect_Data);
    EXPECT_EQ(dialogs.count("choice"), 0);  // all of them again: nothing dropped
    const std::string all = read_bytes(folder / "content.xls");

    struct Case {
        int choice;
        bool changed;
    };
    // Cancelled: nothing changes. Updated with the same two workbooks: the
    // file comes out byte for byte as it was. Gone on: two issues left.
    for (const Case c : {Case{2, false}, Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(c.choice);
        write_bytes(folder / "content.xls", all);
        w.session().content_book->refresh();
        dialogs.asked.clear();
        dialogs.open_answers.push_back(issue_workbooks(folder, 2));
        dialogs.choices.push_back(c.choice);
        click(w.btn_Collect_Data);
        ASSERT_EQ(dialogs.count("choice"), 1);
        const auto& asked =
            *std::find_if(dialogs.asked.begin(), dialogs.asked.end(), [](const auto& a) { return a.what == "choice"; });
        EXPECT_TRUE(asked.text.startsWith(qs("Из content.xls будут удалены номера: 1992_03, 1992_04, ")))
            << qPrintable(asked.text);
        EXPECT_EQ(asked.folder, qs("Продолжить|Обновить только выбранные номера|Отмена"));
        EXPECT_TRUE(dialogs.errors().empty());
        EXPECT_EQ(read_bytes(folder / "content.xls") != all, c.changed);
    }
    // "Продолжить" as the stage always did: only the two issues are left.
    w.Initiate_Data();
    EXPECT_EQ(w.edt_volumes->count(), 2);
}

TEST(WindowSafety, RestoreListsTheKeptVersionsAndPutsOneBack) {
    const fs::path folder = sample_archive("restore");
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, program_stages());
    click(w.btn_restore);
    EXPECT_EQ(dialogs.count("warning"), 1);  // nothing kept yet
    collect_all(w, dialogs);
    const std::string before = read_bytes(folder / "content.xls");

    click(w.btn_Initiate_Data);
    ASSERT_TRUE(dialogs.errors().empty());
    ASSERT_NE(read_bytes(folder / "content.xls"), before);
    ASSERT_GT(w.edt_volumes->count(), 0);
    dialogs.asked.clear();
    dialogs.choices.push_back(0);
    click(w.btn_restore);
    ASSERT_EQ(dialogs.count("list"), 1);
    EXPECT_TRUE(dialogs.asked[0].folder.startsWith(qs("1. "))) << qPrintable(dialogs.asked[0].folder);
    EXPECT_TRUE(dialogs.errors().empty());
    EXPECT_EQ(read_bytes(folder / "content.xls"), before);
    // The issue list is the restored file's: collected, not yet indexed, no names.
    EXPECT_EQ(w.edt_volumes->count(), 0);
    EXPECT_EQ(list_backups(folder).front().stage, "restore");
}

}  // namespace
}  // namespace ogl::gui

namespace ogl::gui {
namespace {

// The edition chosen beside "4." holds for the folder: the pages of "3." link
// it, and a window opened later on the folder starts with it.
TEST(WindowEdition, TheChosenEditionIsRememberedForTheFolderAndLinkedByTheBuild) {
    const fs::path folder = sample_archive("edition");
    {
        ScriptedDialogs dialogs;
        TForm1 w(folder, dialogs, program_stages());
        EXPECT_EQ(w.cmb_edition->currentIndex(), 0);
        collect_all(w, dialogs);
        click(w.btn_Initiate_Data);
        w.cmb_edition->setCurrentIndex(1);
        EXPECT_EQ(w.btn_Publish->text(), qs("4. Вставить закладки в PDF"));
        click(w.btn_Create_Global_Content);
        ASSERT_TRUE(dialogs.errors().empty()) << qPrintable(dialogs.errors()[0]);
    }
    const std::string page = read_bytes(folder / "all_content.htm");
    EXPECT_NE(page.find(".pdf#page="), std::string::npos);
    EXPECT_EQ(page.find(".djvu"), std::string::npos);
    ScriptedDialogs dialogs;
    TForm1 again(folder, dialogs, program_stages());
    EXPECT_EQ(again.cmb_edition->currentIndex(), 1);
    EXPECT_EQ(again.session().issue_files, layout::IssueFiles::Pdf);
}

}  // namespace
}  // namespace ogl::gui
