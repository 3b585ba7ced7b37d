// Pieces shared by the archive pages: writing a page made from sheets, the
// article line of the author index and the rubricator, and the application
// folder as the text the pages and scripts carry.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/lines.h"
#include "session/records.h"
#include "session/session.h"
#include "workbook/layout.h"
#include "workbook/workbook.h"

namespace ogl::archive {

// A page that its step empties unless the step gets to its end, so that a
// run that fails leaves it empty rather than showing an earlier run. The page
// itself is written once, at the end, where a page made again with the same
// bytes is left as it is.
class EmptyUnlessDone {
public:
    explicit EmptyUnlessDone(std::filesystem::path page) : page_(std::move(page)) {}
    ~EmptyUnlessDone();
    EmptyUnlessDone(const EmptyUnlessDone&) = delete;
    EmptyUnlessDone& operator=(const EmptyUnlessDone&) = delete;
    void done() { done_ = true; }

private:
    std::filesystem::path page_;
    bool done_ = false;
};

// Writes the page `file` of the application folder built from the named
// sheets of the contents workbook, in the order given. A run that fails
// leaves the page empty (EmptyUnlessDone); a missing sheet or a failure of
// `build` ends the step with "Не могу прочитать данные в массив!" and the
// reason. Nothing without a contents workbook.
void write_sheet_page(Session& session, const char* file, std::initializer_list<const char*> sheet_names,
                      const std::function<LineList(const std::vector<wb::Worksheet*>&)>& build);

// The lines of the parts one after the other, moved out of them.
LineList join_parts(std::initializer_list<LineList*> parts);

// One article of the author index or the rubricator: a link to its page in
// the issue's DjVu file, the year and number, then the rubric, author and
// title where present.
std::string article_line(const TMyContent& row, layout::IssueFiles files = layout::IssueFiles::Djvu);

// The application folder as a Windows-1251 text ending in a path separator.
std::string folder_text(const Session& session);
// A Windows-1251 path text as a path of the file system.
std::filesystem::path native_path(std::string_view cp1251_text);

}  // namespace ogl::archive
