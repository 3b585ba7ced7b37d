#include "app/gui/dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <vector>

namespace ogl::gui {

QStringList QtDialogs::open_files(QWidget* parent, const QString& folder, const QString& filter, bool multiple) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setDirectory(folder);
    dialog.setNameFilter(filter);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

QString QtDialogs::save_file(QWidget* parent, const QString& folder, const QString& filter,
                             const QString& default_suffix, QString* chosen_filter) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(folder);
    dialog.setNameFilters(filter.split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(default_suffix);
    // Replacing an existing file is confirmed by the dialog (Qt asks unless
    // told not to); kept explicit here.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted) return {};
    if (chosen_filter) *chosen_filter = dialog.selectedNameFilter();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

bool QtDialogs::ask_yes_no(QWidget* parent, const QString& caption, const QString& question) {
    return QMessageBox::question(parent, caption, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
           QMessageBox::Yes;
}

void QtDialogs::warn(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::warning(parent, caption, text, QMessageBox::Ok);
}

int QtDialogs::choose(QWidget* parent, const QString& caption, const QString& text, const QStringList& options) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
    std::vector<QAbstractButton*> buttons;
    for (int i = 0; i < options.size(); ++i) {
        const bool last = i + 1 == options.size();
        buttons.push_back(box.addButton(options[i], last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
    }
    // Enter and Escape both take the last option, the one that changes nothing.
    if (!buttons.empty()) {
        box.setDefaultButton(static_cast<QPushButton*>(buttons.back()));
        box.setEscapeButton(buttons.back());
    }
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    return static_cast<int>(options.size()) - 1;
}

int QtDialogs::choose_item(QWidget* parent, const QString& caption, const QString& label, const QStringList& items) {
    bool ok = false;
    const QString item = QInputDialog::getItem(parent, caption, label, items, 0, false, &ok);
    return ok ? static_cast<int>(items.indexOf(item)) : -1;
}

void QtDialogs::error(QWidget* parent, const QString& text, const QString& detail) {
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.setInformativeText(detail);
    box.exec();
}

namespace {

// Whether the desktop names a program for the type of `url`: asked of
// xdg-mime, which xdg-open (behind QDesktopServices) follows. Unknown (true)
// when xdg-mime is not there to ask.
bool has_program_for(const QUrl& url) {
    const QString xdg_mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdg_mime.isEmpty()) return true;
    const QString type = url.isLocalFile() ? QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name()
                                           : QStringLiteral("x-scheme-handler/") + url.scheme();
    QProcess query;
    query.start(xdg_mime, {QStringLiteral("query"), QStringLiteral("default"), type});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit) return true;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

}  // namespace

bool QtDialogs::open_externally(const QString& file) {
    // xdg-open starts even when nothing can open the file, and then fails
    // where nobody sees it; the question is asked first.
    const QUrl url = file.startsWith('/') ? QUrl::fromLocalFile(file) : QUrl(file);
    if (!has_program_for(url)) return false;
    return QDesktopServices::openUrl(url);
}

}  // namespace ogl::gui
