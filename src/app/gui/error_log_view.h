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
    // "Сохранить": saves the log to a text file the user chooses.
    void Button2Click();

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
