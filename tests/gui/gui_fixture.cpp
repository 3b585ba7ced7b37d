/*
 * Gives the GUI tests a scripted dialogs object plus folder and file helpers. ScriptedDialogs
 * appends every request to asked, tagged "open", "save", "question", "choice", "list", "warning",
 * "error" or "external", and answers from queued or fixed values the test sets beforehand; errors
 * and count then read that record back. scratch_folder, sample_archive and write_bytes lay out the
 * files, page_text waits for the preview, and quiet_stages swaps six stage entries for functions
 * that do nothing.
 */
#include "gui/gui_fixture.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "app/gui/html_preview.h"
#include "app/gui/qt_text.h"
#include "temp_folder.h"

namespace ogl::gui::testing {

std::vector<QString> ScriptedDialogs::errors() const {
    std::vector<QString> out;
    for (const auto& a : asked)
        if (a.what == "error") out.push_back(a.text);
    return out;
}

int ScriptedDialogs::count(const QString& what) const {
    int n = 0;
    for (const auto& a : asked) n += a.what == what;
    return n;
}

QStringList ScriptedDialogs::open_files(QWidget*, const QString& folder, const QString& filter, bool multiple) {
    // Each call consumes one queued answer; once the queue is empty it returns an empty list, like
    // a cancelled dialog.
    asked.push_back({"open", {}, {}, folder, filter, multiple});
    if (open_answers.empty()) return {};
    QStringList answer = open_answers.front();
    open_answers.pop_front();
    return answer;
}

QString ScriptedDialogs::save_file(QWidget*, const QString& folder, const QString& filter, const QString& suffix,
                                   QString* chosen_filter) {
    // The suffix is kept in the text field.
    asked.push_back({"save", {}, suffix, folder, filter, false});
    if (chosen_filter)
        *chosen_filter = save_filter_answer.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : save_filter_answer;
    return save_answer;
}

bool ScriptedDialogs::ask_yes_no(QWidget*, const QString& caption, const QString& question) {
    asked.push_back({"question", caption, question, {}, {}, false});
    return yes;
}

int ScriptedDialogs::choose(QWidget*, const QString& caption, const QString& text, const QStringList& options) {
    // The options are kept joined by "|" in the folder field.
    asked.push_back({"choice", caption, text, options.join("|"), {}, false});
    // With nothing queued, the last option is chosen: three options give 2, and no options give
    // -1.
    if (choices.empty()) return static_cast<int>(options.size()) - 1;
    const int answer = choices.front();
    choices.pop_front();
    return answer;
}

int ScriptedDialogs::choose_item(QWidget*, const QString& caption, const QString& label, const QStringList& items) {
    asked.push_back({"list", caption, label, items.join("\n"), {}, false});
    // This shares the choices queue with choose, but with nothing queued it returns -1 rather than
    // the last item.
    if (choices.empty()) return -1;
    const int answer = choices.front();
    choices.pop_front();
    return answer;
}

void ScriptedDialogs::warn(QWidget*, const QString& caption, const QString& text) {
    asked.push_back({"warning", caption, text, {}, {}, false});
}

void ScriptedDialogs::error(QWidget*, const QString& text, const QString& detail) {
    // The detail goes in the folder field, which is where the tests read it.
    asked.push_back({"error", {}, text, detail, {}, false});
}

bool ScriptedDialogs::open_externally(const QString& file) {
    asked.push_back({"external", {}, file, {}, {}, false});
    return open_externally_works;
}

QString page_text(const HtmlPreview& preview) {
    QElapsedTimer timer;
    timer.start();
    // Both waits share one timer, so together they give up after 30000 ms, handling events for up
    // to 20 ms per round.
    const auto wait = [&](const std::function<bool()>& done) {
        while (!done() && timer.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    wait([&] { return !preview.loading(); });
    QString text;
    bool have = false;
    // The text arrives through a callback, hence the second wait. If it never comes, the empty
    // text is returned.
    preview.plain_text([&](const QString& t) {
        text = t;
        have = true;
    });
    wait([&] { return have; });
    return text;
}

std::filesystem::path sample_archive(const std::string& name) {
    const std::filesystem::path folder = scratch_folder(name);
    std::filesystem::copy(std::filesystem::path(OGL_SOURCE_DIR) / "examples" / "archive", folder,
                          std::filesystem::copy_options::recursive);
    return folder;
}

QStringList issue_workbooks(const std::filesystem::path& folder, std::size_t count) {
    std::vector<std::filesystem::path> files;
    // Takes only the issues subfolder, sorted by path, and returns at most count entries; a folder
    // with fewer files gives all of them.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "issues")) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    QStringList out;
    for (std::size_t i = 0; i < files.size() && i < count; ++i) out.append(qpath(files[i]));
    return out;
}

std::filesystem::path scratch_folder(const std::string& name) {
    // One folder for the whole run of the program, removed when it ends.
    static const test::TempFolder run;
    const auto dir = run.path() / name;
    // Emptying the folder first means a name reused within one run starts clean.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    // Missing parent folders are created, so a test can write straight into issues/.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

StageEntries quiet_stages() {
    // Starting from program_stages keeps every entry not overridden below as it is in the program.
    StageEntries e = program_stages();
    const auto nothing = [](Session&) {};
    e.Open_Content_Book = nothing;
    e.btn_Collect_DataClick = nothing;
    e.Initiate_Data = nothing;
    e.Global_Content_Create = nothing;
    e.Local_Content_Create = nothing;
    e.Publish_DjVu = nothing;
    return e;
}

}  // namespace ogl::gui::testing
