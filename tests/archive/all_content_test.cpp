/*
 * Tests Write_Content_Head and All_Content_Create. The head is a table of years 2005 down to 1990
 * by issues 01 to 12, with a cell linked for each issue in session.issue_list, followed by a cover
 * section for each listed year. The helpers rebuild the expected lines, and crlf joins them for a
 * whole-text comparison. Further cases cover an unreadable key reported in session.errors, debug
 * mode linking local djvu files, and All_Content_Create writing the head, then the issues newest
 * first, and showing the page even when a later issue fails.
 */
#include <gtest/gtest.h>

#include "archive/all_content.h"
#include "fixture.h"

namespace ogl {
namespace {

using test::crlf;

// This is the filler for an unlinked month cell in a year row.
const char* const kNbsp = "<td class=\"toc\">&nbsp;</td>";

// One row of the year table: the year cell, then twelve cells of which
// `cells` replaces some (an empty text drops the cell).
void add_year_row(std::vector<std::string>& want, int year, bool linked,
                  std::vector<std::pair<int, std::string>> cells = {}) {
    // Odd years get class "even" and even years get "odd": 2005 % 2 is 1, so "even"; 2004 gives
    // "odd".
    const std::string cls = year % 2 ? "even" : "odd";
    const std::string y = std::to_string(year);
    want.push_back("<tr align=center class=\"" + cls + "\"><td class=\"toc\">" +
                   (linked ? "<a href=\"#year_" + y + "\">" + y + " год</a>" : y + " год") + "</td>");
    for (int m = 1; m <= 12; ++m) {
        std::string cell = kNbsp;
        for (const auto& [n, text] : cells)
            if (n == m) cell = text;
        // An empty replacement drops the cell. For a double issue the previous cell carries
        // colspan=2, so the row still spans twelve columns.
        if (!cell.empty()) want.push_back(cell);
    }
    want.push_back("</tr>");
}

// Both the picture and the "№label, year" caption link to the issue's #nomer_ anchor. A double
// issue uses label "05-06" and key "1992_05_06".
std::string cover(int year, const std::string& label, const std::string& picture, const std::string& key) {
    return "<table border=0 align=left><tr align=center><td><a href=\"#nomer_" + key + "\"><img src=\"face/" + picture +
           "\" border=0></a></td></tr><tr align=center><td><a href=\"#nomer_" + key + "\">№" + label + ", " +
           std::to_string(year) + "</a></td></tr></table>";
}

// An unlisted issue gets this placeholder picture, with no link and a blank caption.
const std::string kAbsent =
    "<table border=0 align=left><tr align=center><td><img src=\"face/absent_mini.gif\" border=0></td></tr>"
    "<tr align=center><td>&nbsp;</td></tr></table>";
const char* const kNewLine = "<br STYLE=\"{clear: left;}\">";

// A year's covers: twelve (eleven in 1992), absent but for `present`.
void add_covers(std::vector<std::string>& want, std::vector<std::pair<int, std::string>> present, bool twin = false) {
    for (int n = 1; n <= 12; ++n) {
        // The break comes before the seventh slot, so covers fall into two rows: six, then six
        // (five when twin).
        if (n == 7) want.push_back(kNewLine);
        // In a twin year, the single 05-06 cover stands for issue six too, so its slot is skipped
        // and 1992 shows eleven covers.
        if (twin && n == 6) continue;
        std::string c = kAbsent;
        for (const auto& [m, text] : present)
            if (m == n) c = text;
        want.push_back(c);
    }
}

// Every head starts with these lines: the stylesheet link, the titled heading, the table opening,
// and a header row with a blank corner and twelve issue numbers.
std::vector<std::string> table_head() {
    std::vector<std::string> want = {
        "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">",
        "<ul><H1>Тевралин 1990 - 2005</H1>",
        "<table class=\"toc\" style=\"font-size=-2\" width=100% height=80% cellspacing=0 cellpadding=0>",
        "<tr align=center><td class=\"hd\">&nbsp;</td>",
    };
    for (const char* n : {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"})
        want.push_back(std::string("<td class=\"hd\">№") + n + "</td>");
    want.push_back("</tr>");
    return want;
}

TEST(ContentHead, YearTableAndCoversWithTheDoubleIssue) {
    test::TempFolder dir{"archive"};
    NullUi ui;
    Session session(ui);
    session.app_folder = dir.path();
    std::filesystem::create_directories(dir.path() / "face");
    write_file_atomic(dir.path() / "face" / "1992_05_06_mini.jpg", "jpg");
    // Two keys fall outside the table and are dropped without a report: 1989 predates 1990, and
    // issue 13 exceeds 12. "19x2_05" does not parse and yields the one error. 1992_05 is shown as
    // the double issue 1992_05_06, and 2003_04 is a plain issue.
    for (const char* key : {"1989_03", "1992_05", "19x2_05", "2001_13", "2003_04"}) session.issue_list.add(key);

    std::vector<std::string> want = table_head();
    // Rows run from 2005 down to 1990, and only years with a listed issue get a year cell linked
    // to their section.
    for (int y = 2005; y >= 1990; --y) {
        if (y == 2003)
            add_year_row(want, y, true, {{4, "<td class=\"toc\"><a href=\"#nomer_2003_04\">-=&gt;&lt;=-</a></td>"}});
        else if (y == 1992)
            add_year_row(
                want, y, true,
                {{5, "<td class=\"toc\" colspan=2><a href=\"#nomer_1992_05_06\">-=&gt;&lt;=-</a></td>"}, {6, ""}});
        else
            add_year_row(want, y, false);
    }
    want.insert(want.end(), {"</table></ul>", "<ul>"});
    // The first cover section starts a new page; the next one does not.
    want.push_back(
        "<H2 STYLE=\"{clear: left; PAGE-BREAK-BEFORE: always;}\">Тевралин, 2003 год</H2><A NAME=\"year_2003\"></A>");
    add_covers(want, {{4, cover(2003, "04", "unknown_mini.jpg", "2003_04")}});
    want.push_back("<H2 STYLE=\"{clear: left;}\">Тевралин, 1992 год</H2><A NAME=\"year_1992\"></A>");
    // The 1992 picture is the file created above. 2003 has none, so its cover uses
    // unknown_mini.jpg.
    add_covers(want, {{5, cover(1992, "05-06", "1992_05_06_mini.jpg", "1992_05_06")}}, true);
    want.push_back("</ul>");

    EXPECT_EQ(Write_Content_Head(session).text(), crlf(want));
    // Out-of-range keys are ignored silently; a key that does not read is reported.
    ASSERT_EQ(session.errors.size(), 1u);
    // An unparsable key has no year, number or page, so the entry carries dash placeholders.
    EXPECT_EQ(session.errors.entries()[0].journal, "----, №--");
    EXPECT_EQ(session.errors.entries()[0].page, "---");
    EXPECT_EQ(session.errors.entries()[0].message, "Год или номер журнала являются некорректными (19x2_05)");
}

// Page breaks alternate over the listed years, newest first: 2005 and 2001 break, 2003 does not.
TEST(ContentHead, EverySecondYearSectionStartsAPage) {
    NullUi ui;
    Session session(ui);
    // Write_Content_Head only returns text here, so the temp directory is never written to.
    session.app_folder = std::filesystem::temp_directory_path();
    for (const char* key : {"2001_01", "2003_01", "2005_01"}) session.issue_list.add(key);
    const std::string head = Write_Content_Head(session).text();
    const auto pos = [&](const std::string& s) { return head.find(s); };
    EXPECT_NE(pos("<H2 STYLE=\"{clear: left; PAGE-BREAK-BEFORE: always;}\">Тевралин, 2005 год"), std::string::npos);
    EXPECT_NE(pos("<H2 STYLE=\"{clear: left;}\">Тевралин, 2003 год"), std::string::npos);
    EXPECT_NE(pos("<H2 STYLE=\"{clear: left; PAGE-BREAK-BEFORE: always;}\">Тевралин, 2001 год"), std::string::npos);
}

TEST(ContentHead, CheckingFormatLinksLocalDjvuFiles) {
    test::TempFolder dir{"archive"};
    NullUi ui;
    Session session(ui);
    session.app_folder = dir.path();
    // Debug mode adds the article format legend and links month cells to djvu files found on disk,
    // even with an empty issue list.
    session.debug_mode = true;
    std::filesystem::create_directories(dir.path() / "2000");
    write_file_atomic(dir.path() / "2000" / "2000_07.djvu", "djvu");
    const std::string head = Write_Content_Head(session).text();

    std::vector<std::string> want = table_head();
    // Index 2 puts the legend after the H1 line and before the table opening.
    want.insert(want.begin() + 2,
                {"<div align=right><font size=-1><i>Оглавление создано в режиме проверки, формат статей:",
                 "<br><b>[<font color=blue>Рубрика 1 | Рубрика 2</font>] - (<font color=green>Автор</font>) - "
                 "Название статьи (страница, <font color=red>связь</font>)</b></i></font></div>"});
    for (int y = 2005; y >= 1990; --y) {
        // The year cell stays unlinked because nothing is listed. The July cell links to the file
        // by its full path under the app folder, with the text "djvu".
        if (y == 2000)
            add_year_row(
                want, y, false,
                {{7, "<td class=\"toc\"><a href=\"" + dir.path().string() + "/2000/2000_07.djvu\">djvu</a></td>"}});
        else
            add_year_row(want, y, false);
    }
    // No issue listed: no cover section at all.
    want.insert(want.end(), {"</table></ul>", "<ul>", "</ul>"});
    EXPECT_EQ(head, crlf(want));
}

// The page must begin with exactly the head text. The issue anchors must follow newest first, the
// double issue must appear under its 05_06 key, and the page must be shown once.
TEST(AllContent, HeadThenIssuesNewestFirstAndShown) {
    test::TempFolder dir{"archive"};
    test::RecordingUi ui;
    Session session(ui);
    session.app_folder = dir.path();
    session.content_book = test::small_archive();
    session.issue_list.add("1992_05");
    session.issue_list.add("2003_04");
    All_Content_Create(session);

    const std::string page = read_file(dir.path() / "all_content.htm");
    // The head is built again after creation, so the page's prefix must equal a fresh build from
    // the same session.
    const std::string head = Write_Content_Head(session).text();
    ASSERT_EQ(page.substr(0, head.size()), head);
    const auto newer = page.find("name=\"nomer_2003_04\"", head.size());
    const auto older = page.find("name=\"nomer_1992_05_06\"", head.size());
    EXPECT_NE(newer, std::string::npos);
    EXPECT_NE(older, std::string::npos);
    EXPECT_LT(newer, older);
    // An article on page 5 of the double issue links into that issue's file with a "#5" page
    // fragment.
    EXPECT_NE(page.find("<li><a href=\"1992/1992_05_06.djvu#5\">"), std::string::npos);
    EXPECT_EQ(ui.shown, std::vector<std::filesystem::path>{dir.path() / "all_content.htm"});
}

// 1999_01 has no range in the small archive, so creation throws. The old file's content is already
// replaced by an empty page, and the UI still shows that page once.
TEST(AllContent, IssueThatCannotLoadLeavesAnEmptyPageStillShown) {
    test::TempFolder dir{"archive"};
    test::RecordingUi ui;
    Session session(ui);
    session.app_folder = dir.path();
    session.content_book = test::small_archive();
    session.issue_list.add("1992_05");
    session.issue_list.add("1999_01");  // no range name
    write_file_atomic(dir.path() / "all_content.htm", "earlier\r\n");
    EXPECT_ANY_THROW(All_Content_Create(session));
    EXPECT_EQ(read_file(dir.path() / "all_content.htm"), "");
    EXPECT_EQ(ui.shown.size(), 1u);
}

}  // namespace
}  // namespace ogl
