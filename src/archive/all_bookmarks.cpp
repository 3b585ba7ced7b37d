/*
 * Writes the fixed archive outline as nested HTML lists. It starts with links to the three archive
 * pages, using the issue files' extension. Then come every year with its numbers, and last the
 * search entry. All_Bookmarks_Create saves the result to the application folder.
 */
#include "archive/all_bookmarks.h"

#include "common/format.h"
#include "workbook/layout.h"

namespace ogl {

LineList archive_bookmarks_lines(layout::IssueFiles files) {
    const char* ext = layout::issue_file_extension(files);
    LineList out;
    out.add("<ul>");
    out.add(Format("<li><a href=\"all_content%s\">Сквозное оглавление</a></li>", {ext}));
    out.add(Format("<li><a href=\"all_authors%s\">Авторский указатель</a></li>", {ext}));
    out.add(Format("<li><a href=\"all_rubriks%s\">Рубрикатор</a></li>", {ext}));
    out.add("<li><a href=\"#\">Архив</a></li>");
    out.add("<ul>");
    // Years run newest first; within a year the numbers run up from kFirstNumber.
    for (int y = layout::kLastYear; y >= layout::kFirstYear; --y) {
        out.add(Format("<li><a href=\"#\">%d год</a></li>", {y}));
        out.add("<ul>");
        for (int m = layout::kFirstNumber; m <= layout::kLastNumber; ++m) {
            std::string key = layout::issue_key(y, m);
            // Numbers below ten get a leading zero, so 3 becomes "03".
            std::string label = m <= 9 ? Format("0%d", {m}) : Format("%d", {m});
            // The double issue is listed under its file key and label instead of its single
            // number's.
            if (key == layout::kDoubleIssueKey) {
                key = layout::kDoubleIssueFileKey;
                label = layout::kDoubleIssueLabel;
            } else if (y == 1992 && m == 6) {
                continue;  // part of the double issue 5-6
            }
            // Arguments: %0 year, %1 file key, %2 label, %3 extension. The link points into the
            // year's folder.
            out.add(Format("<li><a href=\"%0:d/%1:s%3:s\">%0:d №%2:s</a></li>", {y, key, label, ext}));
        }
        out.add("</ul>");
    }
    out.add("</ul>");
    // The PDF edition is read in a browser: its search is the archive's search page.
    out.add(files == layout::IssueFiles::Pdf ? "<li><a href=\"all_search.htm\">Сквозной поиск</a></li>"
                                             : "<li><a href=\"search.exe\">Сквозной поиск</a></li>");
    out.add("</ul>");
    return out;
}

void All_Bookmarks_Create(Session& session) {
    archive_bookmarks_lines(session.issue_files).save(session.file("all_bookmarks.htm"));
}

}  // namespace ogl
