// oglavlenie: the window.
//
//   oglavlenie [FOLDER | FILE]
//
// FOLDER is the application folder (the archive with content.xls, bookmarks/,
// face/); without it, the folder of the program file when that holds an
// archive, else a folder the user chooses (an installed program lives in
// /usr/bin, which is no archive). FILE is what the desktop hands over when
// the user opens a workbook with the program: content.xls (or .xlsx) opens
// its folder; an issue workbook opens the archive around it (or one the user
// chooses) and, in build mode, is offered for collection.
// The hidden option
// --screenshot FILE runs the indexing and the archive build in the window,
// saves a picture of it as FILE (PNG) and quits; it answers every question
// itself and prints failures to standard error.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

#include "app/gui/dialogs.h"
#include "app/gui/html_preview.h"
#include "app/gui/main_window.h"
#include "app/gui/qt_text.h"
#include "app/gui/start_target.h"
#include "ogl_version.h"

namespace {

using ogl::gui::qs;

// A message of the program on standard error.
void complain(const QString& text) { std::fprintf(stderr, "oglavlenie: %s\n", text.toLocal8Bit().constData()); }

// Dialogs answered without a person: for the screenshot run.
class UnattendedDialogs : public ogl::gui::Dialogs {
public:
    QStringList open_files(QWidget*, const QString&, const QString&, bool) override { return {}; }
    QString save_file(QWidget*, const QString&, const QString&, const QString&, QString*) override { return {}; }
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return false; }
    int choose(QWidget*, const QString&, const QString&, const QStringList& options) override {
        return static_cast<int>(options.size()) - 1;
    }
    int choose_item(QWidget*, const QString&, const QString&, const QStringList&) override { return -1; }
    void warn(QWidget*, const QString& caption, const QString& text) override { complain(caption + ": " + text); }
    void error(QWidget*, const QString& text, const QString& detail) override {
        complain(detail.isEmpty() ? text : text + " (" + detail + ")");
    }
    bool open_externally(const QString&) override { return false; }
};

// A failure before the window is up: on standard error and, as the program
// may have been started from the menu, in a message box.
int fail_to_start(const QString& text, bool quietly) {
    complain(text);
    if (!quietly) QMessageBox::critical(nullptr, QApplication::applicationName(), text.left(1).toUpper() + text.mid(1));
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    ogl::gui::prepare_browser_engine();
    QApplication app(argc, argv);
    // Qt's own texts (the buttons of the message boxes, the file dialogs, the
    // help) in Russian, where Qt's translations are installed.
    QTranslator qt_texts;
    if (qt_texts.load(QLocale(QLocale::Russian), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qt_texts);
    // The text of the task-bar button and of the message boxes.
    QApplication::setApplicationName(qs("Оглавление для Тевралин"));
    QApplication::setApplicationVersion(QString::fromLatin1(OGL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(qs("Оглавление для Тевралин"));
    const QCommandLineOption help({"h", "help"}, qs("Показать эту справку и выйти"));
    parser.addOption(help);
    const QCommandLineOption version({"v", "version"}, qs("Показать версию программы и выйти"));
    parser.addOption(version);
    parser.addPositionalArgument(qs("папка"),
                                 qs("Папка архива (по умолчанию папка программы), книга content.xls этой папки "
                                    "или книга номера для сбора"),
                                 qs("[ПАПКА | КНИГА]"));
    QCommandLineOption screenshot("screenshot", "", "FILE");
    screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(screenshot);
    parser.process(app);
    if (parser.isSet(help)) parser.showHelp(0);
    if (parser.isSet(version)) {
        std::printf("oglavlenie %s\n", OGL_VERSION);
        return 0;
    }

    const QStringList args = parser.positionalArguments();
    const bool unattended = parser.isSet(screenshot);
    if (args.size() > 1) return fail_to_start(qs("можно указать только одну папку или книгу"), unattended);
    // A folder, or a file the desktop handed over.
    QString folder;
    QString offered;  // an issue workbook to offer for collection
    if (args.isEmpty()) {
        folder = QCoreApplication::applicationDirPath();
        if (!unattended && !ogl::gui::is_archive_folder(folder)) {
            folder = QFileDialog::getExistingDirectory(nullptr, qs("Выберите папку архива"), QDir::homePath());
            if (folder.isEmpty()) return 0;
        }
    } else {
        const ogl::gui::StartTarget target = ogl::gui::start_target(args.first());
        using Kind = ogl::gui::StartTarget::Kind;
        switch (target.kind) {
            case Kind::Missing: return fail_to_start(qs("нет такой папки или файла: ") + args.first(), unattended);
            case Kind::Unknown:
                return fail_to_start(qs("ожидалась папка архива, книга content.xls (content.xlsx) или книга номера "
                                        "(.xls, .xlsx): ") +
                                         args.first(),
                                     unattended);
            case Kind::Folder:
            case Kind::ContentsBook: folder = target.folder; break;
            case Kind::IssueWorkbook:
                offered = target.workbook;
                folder = target.folder;
                if (folder.isEmpty() && !unattended) {
                    folder = QFileDialog::getExistingDirectory(
                        nullptr, qs("Выберите папку архива для книги ") + QFileInfo(offered).fileName(),
                        QFileInfo(offered).absolutePath());
                    if (folder.isEmpty()) return 0;
                }
                if (folder.isEmpty()) return fail_to_start(qs("книга номера вне папки архива: ") + offered, unattended);
                break;
        }
    }
    const QDir dir(folder);
    if (!dir.exists()) return fail_to_start(qs("нет такой папки: ") + folder, unattended);
    folder = dir.absolutePath();

    if (parser.isSet(screenshot)) {
        UnattendedDialogs dialogs;
        ogl::gui::TForm1 window(ogl::gui::fspath(folder), dialogs, ogl::gui::program_stages());
        window.show();
        window.report_start_up_error();
        QCoreApplication::processEvents();
        if (!window.session().simple_mode) {
            window.Initiate_Data();
            window.Global_Content_Create();
        }
        // The preview draws its page on its own time: wait for the page,
        // then let it paint.
        QElapsedTimer waited;
        waited.start();
        while (window.html_preview->loading() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QEventLoop settle;
        QTimer::singleShot(1500, &settle, &QEventLoop::quit);
        settle.exec();
        const QString file = parser.value(screenshot);
        if (!window.grab().save(file, "PNG")) {
            complain(qs("не могу записать ") + file);
            return 1;
        }
        return 0;
    }

    ogl::gui::QtDialogs dialogs;
    ogl::gui::TForm1 window(ogl::gui::fspath(folder), dialogs, ogl::gui::program_stages());
    window.show();
    window.report_start_up_error();
    if (!offered.isEmpty())
        QMetaObject::invokeMethod(
            &window, [&window, offered] { window.Offer_Collect(ogl::gui::fspath(offered)); }, Qt::QueuedConnection);
    return app.exec();
}
