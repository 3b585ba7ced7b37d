// Shared pieces of the window's tests: dialogs answered from a script, a
// scratch application folder, file helpers.
#pragma once

#include <QStringList>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/gui/dialogs.h"
#include "app/gui/stage_entries.h"

namespace ogl::gui {
class HtmlPreview;
}

namespace ogl::gui::testing {

// Dialogs that answer from queues and record what they were asked.
class ScriptedDialogs : public Dialogs {
public:
    std::deque<QStringList> open_answers;  // empty queue: cancelled
    QString save_answer;                   // empty: cancelled
    QString save_filter_answer;            // the filter chosen; empty: the first one
    bool yes = false;
    std::deque<int> choices;  // answers of choose and choose_item; empty: the last option / cancelled
    bool open_externally_works = true;

    struct Asked {
        QString what;  // "open", "save", "question", "choice", "list", "warning", "error", "external"
        QString caption;
        QString text;
        QString folder;  // open, save; the detail of an error
        QString filter;
        bool multiple = false;
    };
    std::vector<Asked> asked;

    std::vector<QString> errors() const;
    int count(const QString& what) const;

    QStringList open_files(QWidget*, const QString& folder, const QString& filter, bool multiple) override;
    QString save_file(QWidget*, const QString& folder, const QString& filter, const QString& suffix,
                      QString* chosen_filter) override;
    bool ask_yes_no(QWidget*, const QString& caption, const QString& question) override;
    void warn(QWidget*, const QString& caption, const QString& text) override;
    int choose(QWidget*, const QString& caption, const QString& text, const QStringList& options) override;
    int choose_item(QWidget*, const QString& caption, const QString& label, const QStringList& items) override;
    void error(QWidget*, const QString& text, const QString& detail) override;
    bool open_externally(const QString& file) override;
};

// Waits until the preview has the page it was asked for (at most 30 s) and
// returns its text as the preview shows it.
QString page_text(const HtmlPreview& preview);

// A fresh, empty folder under the system's temporary folder.
std::filesystem::path scratch_folder(const std::string& name);
// A fresh copy of the sample archive (examples/archive).
std::filesystem::path sample_archive(const std::string& name);
// The first `count` issue workbooks of an archive's "issues" folder, sorted,
// as the file dialog gives them.
QStringList issue_workbooks(const std::filesystem::path& folder, std::size_t count = static_cast<std::size_t>(-1));

// The program's stages with every one that would touch a workbook or a file
// doing nothing, for tests that give the window only the work they mean.
StageEntries quiet_stages();
std::string read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace ogl::gui::testing
