// oglavlenie: the window.
//
//   oglavlenie [FOLDER]
//
// FOLDER is the application folder (the archive with content.xls, bookmarks/,
// face/); without it, the folder of the program file when that holds an
// archive, else a folder the user chooses (an installed program lives in
// /usr/bin, which is no archive; the menu entry starts it without FOLDER).
// The hidden option
// --screenshot FILE runs the indexing and the archive build in the window,
// saves a picture of it as FILE (PNG) and quits; it answers every question
// itself and prints failures to standard error.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileDialog>
#include <QTextStream>
#include <cstdio>

#include "app/gui/dialogs.h"
#include "app/gui/main_window.h"
#include "app/gui/qt_text.h"
#include "ogl_version.h"

namespace {

using ogl::gui::qs;

// Dialogs answered without a person: for the screenshot run.
class UnattendedDialogs : public ogl::gui::Dialogs {
public:
    QStringList open_files(QWidget*, const QString&, const QString&, bool) override { return {}; }
    QString save_file(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return false; }
    void warn(QWidget*, const QString& caption, const QString& text) override { print(caption + ": " + text); }
    void error(QWidget*, const QString& text, const QString& detail) override {
        print(detail.isEmpty() ? text : text + " (" + detail + ")");
    }
    bool open_externally(const QString&) override { return false; }

private:
    static void print(const QString& text) { std::fprintf(stderr, "oglavlenie: %s\n", text.toLocal8Bit().constData()); }
};

// A folder the program can work in: it holds a contents workbook or the
// check-mode marker.
bool is_archive(const QDir& dir) {
    for (const char* name : {"content.xls", "content.xlsx", "!simple_mode.txt"})
        if (dir.exists(QString::fromLatin1(name))) return true;
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The text of the task-bar button and of the message boxes.
    QApplication::setApplicationName(qs("Оглавление для Тевралин"));
    QApplication::setApplicationVersion(QString::fromLatin1(OGL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(qs("Оглавление для Тевралин"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument("folder", qs("Папка архива (по умолчанию папка программы)"), "[FOLDER]");
    QCommandLineOption screenshot("screenshot", "", "FILE");
    screenshot.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(screenshot);
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    if (args.size() > 1) {
        std::fprintf(stderr, "oglavlenie: one folder at most\n");
        return 2;
    }
    QString folder = args.isEmpty() ? QCoreApplication::applicationDirPath() : args.first();
    if (args.isEmpty() && !parser.isSet(screenshot) && !is_archive(QDir(folder))) {
        folder = QFileDialog::getExistingDirectory(nullptr, qs("Выберите папку архива"), QDir::homePath());
        if (folder.isEmpty()) return 0;
    }
    const QDir dir(folder);
    if (!dir.exists()) {
        std::fprintf(stderr, "oglavlenie: no such folder: %s\n", folder.toLocal8Bit().constData());
        return 2;
    }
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
        QCoreApplication::processEvents();
        const QString file = parser.value(screenshot);
        if (!window.grab().save(file, "PNG")) {
            std::fprintf(stderr, "oglavlenie: cannot write %s\n", file.toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }

    ogl::gui::QtDialogs dialogs;
    ogl::gui::TForm1 window(ogl::gui::fspath(folder), dialogs, ogl::gui::program_stages());
    window.show();
    window.report_start_up_error();
    return app.exec();
}
