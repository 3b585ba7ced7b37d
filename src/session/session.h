// What the window keeps for the stages: the application folder, the mode, the
// spreadsheet connection and the open workbooks, the issue list, the
// composite rubrics, the rubric groups, the current issue's rows, the error
// log, and the Ui port. One Session per running program; the stages take it
// by reference.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "session/error_log.h"
#include "session/records.h"
#include "session/ui.h"
#include "workbook/layout.h"
#include "workbook/workbook.h"

namespace ogl {

// A failure that ends a stage; its message (Windows-1251) is shown to the user.
// The optional detail says what lay behind it (the file and the engine's
// reason), for a front end that can show more than the message.
class StageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    StageError(const std::string& message, std::string detail)
        : std::runtime_error(message), detail_(std::move(detail)) {}
    const std::string& detail() const { return detail_; }

private:
    std::string detail_;
};

// The issue list of the window: one issue key per item, sorted
// case-insensitively, with a selection.
class IssueList {
public:
    void clear() {
        items_.clear();
        selected_ = -1;
    }
    void add(std::string key) { items_.push_back(std::move(key)); }
    // Sorts ascending, ignoring letter case: the collation of common/collate.h,
    // as the engine sorts texts.
    void sort();
    void select(int index) { selected_ = index; }
    int selected() const { return selected_; }
    const std::vector<std::string>& items() const { return items_; }
    bool empty() const { return items_.empty(); }
    int size() const { return static_cast<int>(items_.size()); }
    const std::string& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }

private:
    std::vector<std::string> items_;
    int selected_ = -1;
};

// The four switches of the archive build.
struct BuildSwitches {
    bool make_bookmarks = true;  // "Закладки"
    bool make_authors = true;    // "Авторский указатель"
    bool make_rubriks = true;    // "Рубрикатор"
    bool make_content = true;    // "Сквозное оглавление"
};

struct Session {
    explicit Session(Ui& ui_port) : ui(&ui_port) {}

    // The application folder; every file is addressed relative to it.
    std::filesystem::path app_folder;
    bool simple_mode = false;

    // The spreadsheet connection and the open workbooks.
    std::unique_ptr<wb::Application> excel_app;
    std::shared_ptr<wb::Workbook> content_book;
    std::shared_ptr<wb::Workbook> source_book;

    // The issue keys of the contents workbook (the window's combo box
    // `edt_volumes`).
    IssueList issue_list;
    // The full (checking) format of the pages (the window's hidden check box
    // `chk_debug_mode`).
    bool debug_mode = false;
    BuildSwitches switches;
    // The edition the archive pages link: the issues' DjVu files, or their
    // PDF files ("build --links pdf").
    layout::IssueFiles issue_files = layout::IssueFiles::Djvu;

    std::vector<std::string> composite_rubriks;
    std::vector<rubriks_group_element> rubriks_groups;
    std::vector<TMyContent> volume_content;

    ErrorLog errors;
    Ui* ui;

    // The stage running now ("collect", "index", ...; empty between stages):
    // it names the backups its saves keep.
    std::string stage;
    // Whether a workbook that the spreadsheet program's lock file says is open
    // there may be saved all the same (the command line's
    // --ignore-spreadsheet-lock; in the window, the user's answer for one run).
    bool ignore_spreadsheet_lock = false;
    // Whether collect replaces only the rows of the issues it read and keeps
    // every other issue's rows ("collect --update").
    bool collect_update = false;

    // app_folder / relative.
    std::filesystem::path file(const std::filesystem::path& relative) const { return app_folder / relative; }

    // The contents workbook of the application folder: "content.xls", or
    // "content.xlsx" when only that one is there.
    std::filesystem::path content_book_file() const;
    // The file name of the contents workbook in use, for texts that name it:
    // the open one's, else content_book_file()'s.
    std::string content_book_name() const;
    // Set when the folder holds both "content.xls" and "content.xlsx": the
    // note saying which one is used, for the front end to show once.
    std::string content_book_note;
    // Shorthand for errors.Add_Error.
    void Add_Error(const std::string& year, const std::string& number, const std::string& page,
                   const std::string& message) {
        errors.Add_Error(year, number, page, message);
    }
};

}  // namespace ogl
