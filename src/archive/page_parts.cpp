/*
 * Implements the pieces shared by the archive pages. write_sheet_page ties them together: it looks
 * the sheets up, guards the page with EmptyUnlessDone, lets the caller's builder make the lines
 * and saves them, marking the guard done only after the save succeeds.
 */
#include "archive/page_parts.h"

#include "common/cp1251.h"
#include "issue/load_volume.h"
#include "issue/volume_page.h"

namespace ogl::archive {

EmptyUnlessDone::~EmptyUnlessDone() {
    if (done_) return;
    // A destructor that throws while another exception unwinds the stack ends the program, so a
    // write failure here is caught.
    try {
        write_file_atomic(page_, {});
    } catch (const FileWriteError&) {
        // the step's own failure is the one reported
    }
}

void write_sheet_page(Session& session, const char* file, std::initializer_list<const char*> sheet_names,
                      const std::function<LineList(const std::vector<wb::Worksheet*>&)>& build) {
    if (!session.content_book) return;
    constexpr const char* kReadFailure = "Не могу прочитать данные в массив!";
    const auto path = session.file(file);
    std::vector<wb::Worksheet*> sheets;
    try {
        for (const char* name : sheet_names) sheets.push_back(&session.content_book->worksheet(name));
    } catch (const std::exception& e) {
        throw StageError(kReadFailure, e.what());
    }
    // The guard starts only once every sheet is found: a missing sheet ends the step before it,
    // leaving the page from an earlier run untouched.
    EmptyUnlessDone empty_unless_done(path);
    LineList page;
    try {
        page = build(sheets);
    } catch (const std::exception& e) {
        throw StageError(kReadFailure, e.what());
    }
    // A failed save throws past done(), so the destructor still tries to empty the page.
    page.save(path);
    empty_unless_done.done();
}

LineList join_parts(std::initializer_list<LineList*> parts) {
    LineList all;
    std::size_t size = 0;
    for (const LineList* part : parts) size += part->size();
    auto& lines = all.lines();
    lines.reserve(size);
    for (LineList* part : parts)
        for (auto& l : part->lines()) lines.push_back(std::move(l));
    return all;
}

std::string article_line(const TMyContent& row, layout::IssueFiles files) {
    const bool twin = row.year == layout::kDoubleIssueYear && row.number == layout::kDoubleIssueNumber;
    // <li><a href="year/key.djvu#page">year №label — [rubric] (author) — title </a>
    std::string line;
    line.reserve(96 + 2 * row.year.size() + 2 * row.number.size() + row.page.size() + row.rubric.size() +
                 row.author.size() + row.title.size());
    line += "<li><a href=\"";
    line += row.year;
    line += '/';
    append_issue_file_key(line, row.year, row.number);
    line += layout::issue_page_link(files);
    line += row.page;
    line += "\">";
    line += row.year;
    line += " №";
    // Issue kDoubleIssueNumber of kDoubleIssueYear shows kDoubleIssueLabel instead of its number;
    // its link still uses the key from append_issue_file_key.
    line += twin ? std::string_view(layout::kDoubleIssueLabel) : std::string_view(row.number);
    line += " — ";
    append_article_parts(line, row);
    line += "</a>";
    return line;
}

std::string folder_text(const Session& session) {
    std::string text = cp1251::path_text(session.app_folder);
    // An empty folder text becomes "/"; "C:\arch" becomes "C:\arch/", and "C:\arch\" stays as it
    // is.
    if (text.empty() || (text.back() != '/' && text.back() != '\\')) text += '/';
    return text;
}

std::filesystem::path native_path(std::string_view cp1251_text) {
    return std::filesystem::path(cp1251::to_utf8(cp1251_text));
}

}  // namespace ogl::archive
