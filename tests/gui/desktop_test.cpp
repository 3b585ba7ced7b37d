// The window as a desktop program: the preview's browser button, the About
// box, issue workbooks dropped onto the window, a contents workbook kept as
// content.xlsx.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

#include "app/gui/main_window.h"
#include "app/gui/qt_text.h"
#include "gui/gui_fixture.h"
#include "ogl_version.h"

namespace ogl::gui {
namespace {

using testing::quiet_stages;
using testing::scratch_folder;
using testing::ScriptedDialogs;
using testing::write_bytes;

TEST(WindowPreview, BrowserButtonOpensTheShownPageInTheUsersBrowser) {
    const auto folder = scratch_folder("browser_button");
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, quiet_stages());
    EXPECT_FALSE(w.btn_open_browser->isEnabled());  // nothing shown yet
    write_bytes(folder / "all_content.htm", "<p>Оглавление</p>\r\n");

    w.show_page(folder / "all_content.htm");
    ASSERT_TRUE(w.btn_open_browser->isEnabled());
    QTest::mouseClick(w.btn_open_browser, Qt::LeftButton);
    ASSERT_EQ(dialogs.count("external"), 1);
    EXPECT_EQ(dialogs.asked.back().text, qpath(folder / "all_content.htm"));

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
    EXPECT_EQ(dialogs.count("external"), 2);
    EXPECT_EQ(dialogs.errors().size(), 2u);
    EXPECT_EQ(dialogs.errors().back(), qs("Файл не найден"));
}

TEST(WindowAbout, ShowsTheVersion) {
    const auto folder = scratch_folder("about");
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, quiet_stages());
    QTest::mouseClick(w.btn_about, Qt::LeftButton);
    ASSERT_EQ(dialogs.count("warning"), 1);
    EXPECT_EQ(dialogs.asked.back().caption, qs("О программе"));
    EXPECT_TRUE(dialogs.asked.back().text.contains(qs("Версия ") + OGL_VERSION)) << dialogs.asked.back().text.toStdString();
}

// Drags the files over the window and drops them; true when the window took
// the drag.
bool drop(TForm1& w, const std::vector<std::filesystem::path>& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& f : files) urls.append(QUrl::fromLocalFile(qpath(f)));
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &dropped);
    QCoreApplication::processEvents();  // the collection runs once the drop is over
    return dropped.isAccepted();
}

TEST(WindowDrop, DroppedIssueWorkbooksAreCollectedWithTheSameQuestion) {
    const auto folder = scratch_folder("drop");
    for (const char* name : {"1995_01.xls", "1995_02.XLSX", "notes.txt"}) write_bytes(folder / name, "x");
    std::filesystem::create_directories(folder / "1996.xls");  // a folder, not a workbook

    int runs = 0;
    std::vector<std::filesystem::path> chosen;
    bool answer = false;
    StageEntries stages = quiet_stages();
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

    EXPECT_FALSE(drop(w, {folder / "notes.txt", folder / "1996.xls"}));  // nothing to collect
    EXPECT_EQ(runs, 0);

    ASSERT_TRUE(drop(w, {folder / "1995_01.xls", folder / "notes.txt", folder / "1995_02.XLSX"}));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(dialogs.count("open"), 0);  // the drop is the choice
    EXPECT_EQ(chosen, (std::vector<std::filesystem::path>{folder / "1995_01.xls", folder / "1995_02.XLSX"}));
    EXPECT_EQ(dialogs.count("question"), 1);
    EXPECT_TRUE(answer);

    // The next click of the button asks with the dialog again.
    QTest::mouseClick(w.btn_Collect_Data, Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(dialogs.count("open"), 1);
}

TEST(WindowDrop, CheckModeTakesNoDrops) {
    const auto folder = scratch_folder("drop_check");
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
    for (const Case c : {Case{true, false, "content.xls", false}, Case{false, true, "content.xlsx", false},
                         Case{true, true, "content.xls", true}}) {
        SCOPED_TRACE(c.name);
        const auto folder = scratch_folder(std::string("contents_") + (c.xls ? "xls" : "") + (c.xlsx ? "xlsx" : ""));
        if (c.xls)
            std::filesystem::copy_file(std::filesystem::path(OGL_SOURCE_DIR) / "examples/archive/content.xls",
                                       folder / "content.xls");
        if (c.xlsx)
            std::filesystem::copy_file(std::filesystem::path(OGL_TEST_DATA) / "xlsx/archive_content.xlsx",
                                       folder / "content.xlsx");
        ScriptedDialogs dialogs;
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
