// The dialogs and message boxes of the window, behind one interface so that
// the window's tests can answer them without a person at the screen.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace ogl::gui {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Open dialog for existing files, starting in folder; empty when cancelled.
    virtual QStringList open_files(QWidget* parent, const QString& folder, const QString& filter, bool multiple) = 0;
    // Save dialog starting in folder, adding default_suffix to a name without
    // one and asking before an existing file is replaced; empty when cancelled.
    // `filter` may offer several filters separated by ";;"; the one the user
    // chose goes to *chosen_filter.
    virtual QString save_file(QWidget* parent, const QString& folder, const QString& filter,
                              const QString& default_suffix, QString* chosen_filter = nullptr) = 0;
    // Yes/no question; true for yes.
    virtual bool ask_yes_no(QWidget* parent, const QString& caption, const QString& question) = 0;
    // Message with one OK button.
    virtual void warn(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A question with a button per option; the index of the one pressed (the
    // last option when the box is closed otherwise).
    virtual int choose(QWidget* parent, const QString& caption, const QString& text, const QStringList& options) = 0;
    // One item of a list; -1 when cancelled.
    virtual int choose_item(QWidget* parent, const QString& caption, const QString& label,
                            const QStringList& items) = 0;
    // A failure: the message box of a stage that stopped, with what lay
    // behind it (a file and the reason; may be empty) in smaller print.
    virtual void error(QWidget* parent, const QString& text, const QString& detail) = 0;
    // Hands a file (an absolute path) or a web address to the user's own
    // program for its type (a workbook to the spreadsheet program, a page to
    // the browser); false when there is none or it could not be started.
    virtual bool open_externally(const QString& file) = 0;
};

// The real dialogs: Qt's file dialogs and message boxes.
class QtDialogs : public Dialogs {
public:
    QStringList open_files(QWidget* parent, const QString& folder, const QString& filter, bool multiple) override;
    QString save_file(QWidget* parent, const QString& folder, const QString& filter, const QString& default_suffix,
                      QString* chosen_filter = nullptr) override;
    bool ask_yes_no(QWidget* parent, const QString& caption, const QString& question) override;
    void warn(QWidget* parent, const QString& caption, const QString& text) override;
    int choose(QWidget* parent, const QString& caption, const QString& text, const QStringList& options) override;
    int choose_item(QWidget* parent, const QString& caption, const QString& label, const QStringList& items) override;
    void error(QWidget* parent, const QString& text, const QString& detail) override;
    bool open_externally(const QString& file) override;
};

}  // namespace ogl::gui
