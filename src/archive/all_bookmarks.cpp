#include "archive/all_bookmarks.h"

#include "common/format.h"
#include "workbook/layout.h"

namespace ogl {

LineList archive_bookmarks_lines() {
    LineList out;
    out.add("<ul>");
    out.add("<li><a href=\"all_content.djvu\">Сквозное оглавление</a></li>");
    out.add("<li><a href=\"all_authors.djvu\">Авторский указатель</a></li>");
    out.add("<li><a href=\"all_rubriks.djvu\">Рубрикатор</a></li>");
    out.add("<li><a href=\"#\">Архив</a></li>");
    out.add("<ul>");
    for (int y = layout::kLastYear; y >= layout::kFirstYear; --y) {
        out.add(Format("<li><a href=\"#\">%d год</a></li>", {y}));
        out.add("<ul>");
        for (int m = layout::kFirstNumber; m <= layout::kLastNumber; ++m) {
            std::string key = layout::issue_key(y, m);
            std::string label = m <= 9 ? Format("0%d", {m}) : Format("%d", {m});
            if (key == layout::kDoubleIssueKey) {
                key = layout::kDoubleIssueFileKey;
                label = layout::kDoubleIssueLabel;
            } else if (y == 1992 && m == 6) {
                continue;  // part of the double issue 5-6
            }
            out.add(Format("<li><a href=\"%0:d/%1:s.djvu\">%0:d №%2:s</a></li>", {y, key, label}));
        }
        out.add("</ul>");
    }
    out.add("</ul>");
    out.add("<li><a href=\"search.exe\">Сквозной поиск</a></li>");
    out.add("</ul>");
    return out;
}

void All_Bookmarks_Create(Session& session) { archive_bookmarks_lines().save(session.file("all_bookmarks.htm")); }

}  // namespace ogl
