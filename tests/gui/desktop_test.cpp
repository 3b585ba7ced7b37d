// The window as a desktop program: the preview's browser button, the About
// box, issue workbooks dropped onto the window, a contents workbook kept as
// content.xlsx.
#include <gtest/gtest.h>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "app/gui/main_window.h"
#include "app/gui/qt_text.h"
#include "app/gui/start_target.h"
#include "gui/gui_fixture.h"
#include "ogl_version.h"

namespace ogl::gui {
namespace {

using testing::quiet_stages;
using testing::scratch_folder;
using testing::ScriptedDialogs;
using testing::write_bytes;

TEST(WindowPreview, BrowserButtonOpensTheShownPageInTheUsersBrowser) {
    // scratch_folder returns an emptied folder, so files from an earlier run cannot affect the
    // button state.
    const auto folder = scratch_folder("browser_button");
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, quiet_stages());
    // The button is enabled only once a page has been shown.
    EXPECT_FALSE(w.btn_open_browser->isEnabled());  // nothing shown yet
    write_bytes(folder / "all_content.htm", "<p>Оглавление</p>\r\n");

    w.show_page(folder / "all_content.htm");
    ASSERT_TRUE(w.btn_open_browser->isEnabled());
    QTest::mouseClick(w.btn_open_browser, Qt::LeftButton);
    // Each "external" entry is an open_externally request, and its text field holds the file path.
    ASSERT_EQ(dialogs.count("external"), 1);
    EXPECT_EQ(dialogs.asked.back().text, qpath(folder / "all_content.htm"));

    // ScriptedDialogs returns this flag from open_externally, so the second click behaves as if no
    // browser could start.
    dialogs.open_externally_works = false;  // no browser could be started
    QTest::mouseClick(w.btn_open_browser, Qt::LeftButton);
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], qs("Не удалось открыть страницу в браузере"));
    // The page, and what to install.
    EXPECT_EQ(dialogs.asked.back().folder,
              qpath(folder / "all_content.htm") + "\n" +
                  qs("Нет программы, которая открывает такие файлы. Установите браузер, например Firefox "
                     "(пакет firefox-esr) или Chromium (пакет chromium)."));
    EXPECT_EQ(w.session().errors.size(), 1u) << "kept in the error log as well";

    std::filesystem::remove(folder / "all_content.htm");  // gone since it was shown
    QTest::mouseClick(w.btn_open_browser, Qt::LeftButton);
    // The count stays at 2 from the earlier clicks: a missing file is reported before any attempt
    // to open it.
    EXPECT_EQ(dialogs.count("external"), 2);
    EXPECT_EQ(dialogs.errors().size(), 2u);
    EXPECT_EQ(dialogs.errors().back(), qs("Файл не найден"));
}

TEST(WindowAbout, ShowsTheVersion) {
    const auto folder = scratch_folder("about");
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, quiet_stages());
    QTest::mouseClick(w.btn_about, Qt::LeftButton);
    // The About box goes through warn, recorded as "warning".
    ASSERT_EQ(dialogs.count("warning"), 1);
    EXPECT_EQ(dialogs.asked.back().caption, qs("О программе"));
    EXPECT_TRUE(dialogs.asked.back().text.contains(qs("Версия ") + OGL_VERSION))
        << dialogs.asked.back().text.toStdString();
}

// Drags the files over the window and drops them; true when the window took
// the drag.
bool drop(TForm1& w, const std::vector<std::filesystem::path>& files) {
    // The mime data lives on the stack and both events are sent synchronously, so it outlives
    // their handling.
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& f : files) urls.append(QUrl::fromLocalFile(qpath(f)));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    // A refused enter ends the drag there, as it would for a real drag.
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &dropped);
    QCoreApplication::processEvents();  // the collection runs once the drop is over
    return dropped.isAccepted();
}

TEST(WindowDrop, DroppedIssueWorkbooksAreCollectedWithTheSameQuestion) {
    const auto folder = scratch_folder("drop");
    // An upper-case extension still counts as a workbook, and notes.txt must be ignored.
    for (const char* name : {"1995_01.xls", "1995_02.XLSX", "notes.txt"}) write_bytes(folder / name, "x");
    // A folder named like a workbook must not count as one.
    std::filesystem::create_directories(folder / "1996.xls");  // a folder, not a workbook

    int runs = 0;
    std::vector<std::filesystem::path> chosen;
    bool answer = false;
    StageEntries stages = quiet_stages();
    // Replaces the collection with a recorder: it keeps what choose_files returns and asks the
    // same question the button path asks.
    stages.btn_Collect_DataClick = [&](Session& s) {
        ++runs;
        chosen = s.ui->choose_files(s.app_folder, true);
        if (chosen.empty()) return;
        answer = s.ui->ask_yes_no("Выбор способа обработки XLS файлов",
                                  "Использовать интерполяцию года-номера-ответственного по первой статье в файлах?");
    };
    ScriptedDialogs dialogs;
    dialogs.yes = true;
    TForm1 w(folder, dialogs, stages);

    // With no workbook among the files the drag is refused, so the stage never runs.
    EXPECT_FALSE(drop(w, {folder / "notes.txt", folder / "1996.xls"}));  // nothing to collect
    EXPECT_EQ(runs, 0);

    ASSERT_TRUE(drop(w, {folder / "1995_01.xls", folder / "notes.txt", folder / "1995_02.XLSX"}));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialogs.count("open"), 0);  // the drop is the choice
    // notes.txt is filtered out and the dropped order is kept.
    EXPECT_EQ(chosen, (std::vector<std::filesystem::path>{folder / "1995_01.xls", folder / "1995_02.XLSX"}));
    EXPECT_EQ(dialogs.count("question"), 1);
    EXPECT_TRUE(answer);

    // The next click of the button asks with the dialog again.
    QTest::mouseClick(w.btn_Collect_Data, Qt::LeftButton);
    // The dropped files are used for one run only. This time the open dialog is asked, and with no
    // queued answer it returns nothing.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(dialogs.count("open"), 1);
}

// What the desktop hands over when a file is opened with the program.
TEST(WindowStartedWithAFile, ContentsWorkbookOpensItsFolderIssueWorkbookItsArchive) {
    const auto folder = scratch_folder("started_with");
    write_bytes(folder / "content.xls", "x");
    write_bytes(folder / "issues" / "1995_07.xls", "x");
    write_bytes(folder / "1995_08.XLSX", "x");
    write_bytes(folder / "notes.txt", "x");
    const auto lone = scratch_folder("started_with_lone");
    write_bytes(lone / "1995_09.xls", "x");
    using Kind = StartTarget::Kind;
    struct Case {
        std::filesystem::path argument;
        Kind kind;
        std::filesystem::path folder, workbook;
    };
    // content.xls opens its own folder. A workbook under issues or beside content.xls gets that
    // folder as the archive. The lone one gets no folder, another extension is Unknown, and a path
    // that does not exist is Missing.
    const Case cases[] = {
        {folder, Kind::Folder, folder, {}},
        {folder / "content.xls", Kind::ContentsBook, folder, {}},
        {folder / "issues" / "1995_07.xls", Kind::IssueWorkbook, folder, folder / "issues" / "1995_07.xls"},
        {folder / "1995_08.XLSX", Kind::IssueWorkbook, folder, folder / "1995_08.XLSX"},
        {lone / "1995_09.xls", Kind::IssueWorkbook, {}, lone / "1995_09.xls"},  // the user chooses the archive
        {folder / "notes.txt", Kind::Unknown, {}, {}},
        {folder / "gone.xls", Kind::Missing, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.string());
        // The argument goes in as the QString path the desktop would hand over.
        const StartTarget t = start_target(qpath(c.argument));
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.folder, c.folder.empty() ? QString() : qpath(c.folder));
        EXPECT_EQ(t.workbook, c.workbook.empty() ? QString() : qpath(c.workbook));
    }
}

TEST(WindowStartedWithAFile, IssueWorkbookIsOfferedForCollectionInBuildModeOnly) {
    const auto folder = scratch_folder("offer");
    const auto workbook = folder / "issues" / "1995_07.xls";
    write_bytes(workbook, "x");
    std::vector<std::filesystem::path> collected;
    StageEntries stages = quiet_stages();
    stages.btn_Collect_DataClick = [&](Session& s) { collected = s.ui->choose_files(s.app_folder, true); };
    // When the answer is no, nothing is collected. When it is yes, the workbook itself is the
    // choice and no open dialog appears.
    for (const bool yes : {false, true}) {
        ScriptedDialogs dialogs;
        dialogs.yes = yes;
        TForm1 w(folder, dialogs, stages);
        w.Offer_Collect(workbook);
        ASSERT_EQ(dialogs.count("question"), 1);
        EXPECT_EQ(dialogs.asked[0].text, qs("Собрать книгу 1995_07.xls в content.xls?"));
        EXPECT_EQ(collected, yes ? std::vector<std::filesystem::path>{workbook} : std::vector<std::filesystem::path>{});
        EXPECT_EQ(dialogs.count("open"), 0);
    }
    // With the !simple_mode.txt marker present when the window is built, the offer neither asks
    // nor collects.
    write_bytes(folder / "!simple_mode.txt", "");
    collected.clear();
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, stages);
    w.Offer_Collect(workbook);
    EXPECT_EQ(dialogs.count("question"), 0);
    EXPECT_TRUE(collected.empty());
}

TEST(WindowDrop, CheckModeTakesNoDrops) {
    const auto folder = scratch_folder("drop_check");
    // The same marker makes the window refuse drops, and the stage never runs.
    write_bytes(folder / "!simple_mode.txt", "");
    write_bytes(folder / "1995_01.xls", "x");
    int runs = 0;
    StageEntries stages = quiet_stages();
    stages.btn_Collect_DataClick = [&](Session&) { ++runs; };
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, stages);
    EXPECT_FALSE(drop(w, {folder / "1995_01.xls"}));
    EXPECT_EQ(runs, 0);
}

TEST(WindowContentsWorkbook, ButtonsNameTheWorkbookInUseAndBothPresentIsSaidOnce) {
    struct Case {
        bool xls, xlsx;
        const char* name;
        bool note;
    };
    // When both workbooks are present, content.xls is used and the status bar says so once.
    for (const Case c : {Case{true, false, "content.xls", false}, Case{false, true, "content.xlsx", false},
                         Case{true, true, "content.xls", true}}) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder name, because scratch_folder empties a folder whose name
        // is reused.
        const auto folder = scratch_folder(std::string("contents_") + (c.xls ? "xls" : "") + (c.xlsx ? "xlsx" : ""));
        if (c.xls)
            std::filesystem::copy_file(std::filesystem::path(OGL_SOURCE_DIR) / "examples/archive/content.xls",
                                       folder / "content.xls");
        if (c.xlsx)
            std::filesystem::copy_file(std::filesystem::path(OGL_TEST_DATA) / "xlsx/archive_content.xlsx",
                                       folder / "content.xlsx");
        ScriptedDialogs dialogs;
        // program_stages rather than quiet_stages, so the contents workbook is really opened at
        // start-up; that is why real workbooks are copied in.
        TForm1 w(folder, dialogs, program_stages());
        EXPECT_TRUE(w.start_up_error().isEmpty()) << w.start_up_error().toStdString();
        ASSERT_TRUE(w.session().content_book);
        EXPECT_EQ(w.session().content_book->path(), folder / c.name);
        EXPECT_EQ(w.btn_Collect_Data->text(), qs("1. Собрать файл ") + c.name);
        EXPECT_EQ(w.btn_open_book->text(), qs("Открыть ") + c.name + qs(" в редакторе таблиц"));
        EXPECT_EQ(w.StatusBar1->text(),
                  c.note ? qs("В папке есть и content.xls, и content.xlsx: используется content.xls") : QString());
        QTest::mouseClick(w.btn_open_book, Qt::LeftButton);
        ASSERT_EQ(dialogs.count("external"), 1);
        EXPECT_EQ(dialogs.asked.back().text, qpath(folder / c.name));
    }
}

}  // namespace
}  // namespace ogl::gui
