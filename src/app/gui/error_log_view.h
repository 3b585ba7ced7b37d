// The error log group "Ошибки в оглавлении": a read-only list in the order the
// entries were added, with the columns "№", "Журнал", "Стр.", "Описание", and
// the buttons "Сохранить" and "Очистить" at its bottom right. It shows the
// session's ErrorLog and follows it as the stages add entries.
#pragma once

#include <QGroupBox>
#include <filesystem>

#include "session/error_log.h"

class QPushButton;
class QTreeWidget;

namespace ogl::gui {

class Dialogs;

class ErrorLogView : public QGroupBox {
    Q_OBJECT
public:
    // Shows log; saving starts in app_folder and goes through dialogs.
    ErrorLogView(ErrorLog& log, Dialogs& dialogs, QWidget* parent = nullptr);
    ~ErrorLogView() override;

    void set_app_folder(const std::filesystem::path& folder) { app_folder_ = folder; }

    // "Очистить": empties the log.
    void Button1Click();
    // "Сохранить": saves the log to a text file the user chooses, in
    // Windows-1251 or, when the user picks it in the dialog, UTF-8.
    void Button2Click();
    // Ctrl+C: the selected rows to the clipboard, one line each, the cells
    // separated by tabs; the text copied is returned.
    QString copy_selection();

signals:
    // Where the log went, for the status bar.
    void saved(const QString& message);

public:
    QTreeWidget* ErrorLog_list() const { return list_; }
    QPushButton* Button1() const { return button1_; }
    QPushButton* Button2() const { return button2_; }

private:
    // Brings the list in line with the log: appends the new entries, or
    // starts over after the log was emptied.
    void sync();

    ErrorLog& log_;
    Dialogs& dialogs_;
    std::filesystem::path app_folder_;
    QTreeWidget* list_;
    QPushButton* button1_;
    QPushButton* button2_;
};

}  // namespace ogl::gui
