/*
 * Tests All_Rubriks_Create. It reads three sheets from the session's workbook: the contents, the
 * rubric sheet (each row pointing to a contents row), and the summary (name, first rubric row, row
 * count, table flag, group). Together with session.rubriks_groups it writes all_rubriks.htm. The
 * page holds a group picture table, letter links, name tables by group and by letter, then one
 * entry per rubric: a year-by-issue table or a bullet list. Fixture builds the workbook on each
 * run, and the helpers rebuild expected lines. Further tests cover rows of three pictures, a long
 * group continuing on a new page, and failures that leave an empty file or none.
 */
#include <gtest/gtest.h>

#include "archive/all_rubriks.h"
#include "fixture.h"

namespace ogl {
namespace {

using test::crlf;
using test::Rows;

const char* const kStyle = "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">";
const char* const kTableStart =
    "<table class=\"toc\" style=\"font-size=-2\" width=100% cellspacing=0 cellpadding=5><tr class=\"odd\">";
const char* const kStealth = "<table class=\"stealth\" style=\"font-size=-2\" width=100% cellspacing=0 cellpadding=5>";
const char* const kNbsp = "<td class=\"toc\">&nbsp;</td>";
const char* const kBreak = "<div STYLE=\"{PAGE-BREAK-BEFORE: always}\"></div>";

// Names sit three to a row, hence the 33% width. The number is the rubric's position in summary
// order, which is also its Rubrika_ anchor.
std::string name_cell(int row, const std::string& name) {
    return "<td class=\"toc\" width=\"33%\"><a href=\"#Rubrika_" + std::to_string(row) + "\">" + name + "</a></td>";
}

// Index 0 is the fixed catch-all group, which gets no heading or picture. The given names become
// groups 1, 2 and so on.
std::vector<rubriks_group_element> groups(std::vector<std::string> names) {
    std::vector<rubriks_group_element> g(1);
    g[0].group_name = "Другие рубрики";
    for (auto& n : names) g.push_back({std::move(n), {}});
    return g;
}

struct Fixture {
    // Row 1 is a header, so the rubric sheet's row numbers count it. Rubric row 2 ("Физика", 2)
    // points to contents row 2, the 1993 article on page 5.
    Rows contents = {
        {"Рубрика", "Автор", "Название", "Стр", "Связь", "Номер", "Год"},
        {"Физика", "А. ИВАНОВ", "Свет", "5", {}, "03", "1993"},
        {"Физика", {}, "Тьма", "7", {}, "05", "1992"},
        {"физика", {}, {}, "9", {}, "02", "1995"},
        {"Юмор", "Б. ПЕТРОВ", "Смех", "11", {}, "01", "1995"},
        {"Qwerty", {}, "Клава", "3", {}, "12", "1989"},
        {"Фото", {}, "Кадр", "13", {}, "04", "1994"},
        {"Физика", {}, "Опыт", "15", {}, "06", "1995"},
    };
    // Rows 2 to 4 hold "Физика" and point to contents rows 2, 3 and 8, which gives the 1993, 1992
    // and 1995 cells of its table.
    Rows rubriks = {{"Qwerty", 6}, {"Физика", 2}, {"Физика", 3}, {"Физика", 8},
                    {"физика", 4}, {"Фото", 7},   {"Юмор", 5}};
    // Each row reads name, first rubric row, row count, table flag, group. "Физика" takes rubric
    // rows 2 to 4 as a table in group 1, while "Юмор" takes row 7 alone as a list in group 0.
    Rows summary = {
        {"Qwerty", 1, 1, 1, 0},                          // a table whose only article lies outside the archive's years
        {"Юмор", 7, 1, 0, 0},   {"Физика", 2, 3, 1, 1},  // a table over 1992 (double issue), 1993 and 1995
        {"физика", 5, 1, 0, 1}, {"Фото", 6, 1, 0, 2},
    };
    std::vector<rubriks_group_element> group_list = groups({"Наука", "Быт"});
    // Clearing this runs without the summary sheet; the last test uses that.
    bool with_summary_sheet = true;

    test::TempFolder dir{"archive"};
    NullUi ui;
    // Session is declared after ui, so it is built after it and destroyed before it, and the
    // reference it holds stays valid.
    Session session{ui};

    // The workbook is rebuilt from the row vectors on every call, so a test can change any row
    // before run and have it read.
    std::string run() {
        auto book = std::make_shared<sheet::Book>();
        test::add_rows(*book, "Содержание", contents);
        test::add_rows(*book, "Рубрики", rubriks);
        if (with_summary_sheet) test::add_rows(*book, "Рубрики (свод)", summary);
        session.content_book = book;
        session.app_folder = dir.path();
        session.rubriks_groups = group_list;
        All_Rubriks_Create(session);
        return read_file(dir.path() / "all_rubriks.htm");
    }
};

// This is the same header row as the contents page, minus the stylesheet and title lines.
void add_table_head(std::vector<std::string>& want) {
    want.push_back("<table class=\"toc\" style=\"font-size=-2\" width=100% cellspacing=0 cellpadding=0>");
    want.push_back("<tr align=center><td class=\"hd\">&nbsp;</td>");
    for (const char* n : {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12"})
        want.push_back(std::string("<td class=\"hd\">№") + n + "</td>");
    want.push_back("</tr>");
}

// One year row: cells given by issue number, every other cell "&nbsp;".
void add_year_row(std::vector<std::string>& want, int year, std::vector<std::pair<int, std::string>> cells) {
    // Unlike the contents page, the year cell here is never a link; the class follows the same
    // odd/even rule.
    want.push_back("<tr align=center class=\"" + std::string(year % 2 ? "even" : "odd") + "\"><td class=\"toc\">" +
                   std::to_string(year) + " год</td>");
    for (int m = 1; m <= 12; ++m) {
        std::string cell = kNbsp;
        for (const auto& [issue, text] : cells)
            if (issue == m) cell = text;
        if (!cell.empty()) want.push_back(cell);
    }
    want.push_back("</tr>");
}

TEST(AllRubriks, WholePage) {
    Fixture f;
    std::vector<std::string> want = {
        kStyle,
        "<ul>",
        "<h2><a href=\"#Group_1\">Группы рубрик</a></h2>",
        kStealth,
        "<tr align=\"center\" valign=\"bottom\" class=\"even\">",
        "<td><a href=\"#Group_1\"><img src=\"face/group_1.png\" border=0></a></td>",
        "<td><a href=\"#Group_2\"><img src=\"face/group_2.png\" border=0></a></td>",
        "</tr><tr align=\"center\" valign=\"top\" class=\"even\">",
        "<td><a href=\"#Group_1\">Наука</a>",
        "<td><a href=\"#Group_2\">Быт</a>",
        "</tr>",
        "</table>",
        "<h2><a href=\"#alphabet\">Алфавитный список рубрик</a></h2>",
        kStealth,
        "<tr class=\"even\"><td>",
        // Names equal but for case sort together, yet "ф" is a letter of its
        // own, so "Ф" comes twice, with the same anchor.
        "Рубрики на: <a href=\"#abc_212\">Ф</a>",
        ", <a href=\"#abc_244\">ф</a>",
        ", <a href=\"#abc_212\">Ф</a>",
        ", <a href=\"#abc_222\">Ю</a>",
        ", <a href=\"#abc_81\">Q</a>",
        "</td></tr></table>",
        // By group: group 0 first, under no heading; a one-row table is not
        // completed at a group change, the last one is.
        kBreak,
        kTableStart,
        name_cell(1, "Qwerty"),
        name_cell(2, "Юмор"),
        "</tr></table>",
        "<h2 style=\"{page-break-before: always}\"><a name=\"Group_1\">Наука</a></h2>",
        kTableStart,
        name_cell(3, "Физика"),
        name_cell(4, "физика"),
        "</tr></table>",
        "<h2 style=\"{page-break-before: always}\"><a name=\"Group_2\">Быт</a></h2>",
        kTableStart,
        name_cell(5, "Фото"),
        kNbsp,
        kNbsp,
        "</tr></table>",
        // By letter.
        "<h2 style=\"{page-break-before: always}\"><a name=\"alphabet\">Алфавитный список рубрик</a></h2>",
    };
    // Each rubric gets its own letter heading, anchored by the letter's code, then a one-name
    // table padded with two blank cells.
    const struct {
        int code;
        const char* letter;
        int row;
        const char* name;
    } letters[] = {{212, "Ф", 3, "Физика"},
                   {244, "ф", 4, "физика"},
                   {212, "Ф", 5, "Фото"},
                   {222, "Ю", 2, "Юмор"},
                   {81, "Q", 1, "Qwerty"}};
    for (const auto& l : letters) {
        want.push_back("<h2><a name=\"abc_" + std::to_string(l.code) + "\">" + l.letter + "</a></h2>");
        want.insert(want.end(), {kTableStart, name_cell(l.row, l.name), kNbsp, kNbsp, "</tr></table>"});
    }
    // Entries.
    want.insert(want.end(), {kBreak, "<h2><a name=\"Rubrika_1\">Qwerty</a></h2>"});
    // The only article is dated 1989, so the table spans no archive year and closes right after
    // its header.
    add_table_head(want);  // 1989 widens nothing: no year rows
    want.push_back("</table>");
    want.insert(want.end(), {
                                "<h2><a name=\"Rubrika_2\">Юмор</a></h2>",
                                "<ul>",
                                "<li><a href=\"1995/1995_01.djvu#11\">1995 №01 — [<font color=blue>Юмор</font>] "
                                "(<font color=green>Б. ПЕТРОВ</font>) — Смех </a>",
                                "</ul>",
                                "<h1 style=\"{page-break-before: always}\">Наука</h1>",
                                "<h2><a name=\"Rubrika_3\">Физика</a></h2>",
                            });
    add_table_head(want);
    // The table runs from the newest to the oldest article year, 1995 to 1992, and keeps 1994 as
    // an empty row.
    add_year_row(want, 1995, {{6, "<td class=\"toc\"><a href=\"1995/1995_06.djvu#15\">-=&gt;&lt;=-</a></td>"}});
    add_year_row(want, 1994, {});
    add_year_row(want, 1993, {{3, "<td class=\"toc\"><a href=\"1993/1993_03.djvu#5\">-=&gt;&lt;=-</a></td>"}});
    add_year_row(
        want, 1992,
        {{5, "<td class=\"toc\" colspan=2><a href=\"1992/1992_05_06.djvu#7\">-=&gt;&lt;=-</a></td>"}, {6, ""}});
    want.push_back("</table>");
    want.insert(want.end(),
                {
                    "<h2><a name=\"Rubrika_4\">физика</a></h2>",
                    "<ul>",
                    "<li><a href=\"1995/1995_02.djvu#9\">1995 №02 — [<font color=blue>физика</font>] </a>",
                    "</ul>",
                    "<h1 style=\"{page-break-before: always}\">Быт</h1>",
                    "<h2><a name=\"Rubrika_5\">Фото</a></h2>",
                    "<ul>",
                    "<li><a href=\"1994/1994_04.djvu#13\">1994 №04 — [<font color=blue>Фото</font>] Кадр </a>",
                    "</ul>",
                    "</ul>",
                });
    EXPECT_EQ(f.run(), crlf(want));
}

TEST(AllRubriks, GroupTableRowsOfThree) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::vector<int>> rows;  // group numbers per row of pictures
    };
    const Case cases[] = {
        {{"А", "Б", "В", "Г", "Д"}, {{1, 2, 3}, {4, 5}}},
        {{"А"}, {{1}}},
        {{}, {{}}},  // no groups: one empty pair of rows
    };
    for (const auto& c : cases) {
        Fixture f;
        f.group_list = groups(c.names);
        // Moving every rubric into group 0 keeps the group numbers valid whatever the number of
        // names.
        for (auto& row : f.summary) row[4] = 0;
        const std::string page = f.run();
        std::vector<std::string> want = {kStealth};
        // Pictures go three to a row: five groups give rows 1-2-3 and 4-5, and each picture row is
        // followed by a row of names.
        for (const auto& row : c.rows) {
            want.push_back("<tr align=\"center\" valign=\"bottom\" class=\"even\">");
            for (int g : row)
                want.push_back("<td><a href=\"#Group_" + std::to_string(g) + "\"><img src=\"face/group_" +
                               std::to_string(g) + ".png\" border=0></a></td>");
            want.push_back("</tr><tr align=\"center\" valign=\"top\" class=\"even\">");
            for (int g : row)
                want.push_back("<td><a href=\"#Group_" + std::to_string(g) + "\">" +
                               c.names[static_cast<std::size_t>(g - 1)] + "</a>");
            want.push_back("</tr>");
        }
        want.push_back("</table>");
        EXPECT_NE(page.find(crlf(want)), std::string::npos) << c.names.size() << " groups";
    }
}

TEST(AllRubriks, LongGroupContinuesOnANewPage) {
    // 27 for the group heading, 9 per row change: the 21st row change passes
    // 210 and the list goes on under a heading without an anchor.
    for (const int count : {63, 64}) {
        Fixture f;
        f.summary.clear();
        // Every rubric here is a one-row list in group 1, so all of them fill one long name table
        // under that group's heading.
        for (int i = 1; i <= count; ++i) f.summary.push_back({"Р" + std::to_string(1000 + i), 2, 1, 0, 1});
        const std::string page = f.run();
        const std::string cont =
            crlf({name_cell(63, "Р1063"), "</tr><tr class=\"even\">", "</tr></table>",
                  "<h2 style=\"{page-break-before: always}\">Наука</h2>", kTableStart, name_cell(64, "Р1064")});
        // The break shows up only when a 64th name follows the 63rd, that is, once 27 + 9 × 21 =
        // 216 passes 210; after 20 row changes the count is 207.
        EXPECT_EQ(page.find(cont) != std::string::npos, count == 64) << count;
    }
}

TEST(AllRubriks, BrokenSheetsEndTheStepWithAClearMessage) {
    struct Case {
        const char* what;
        void (*spoil)(Fixture&);
    };
    const Case cases[] = {
        {"text in an integer column", [](Fixture& f) { f.summary[1][3] = "список"; }},
        {"group beyond the loaded groups", [](Fixture& f) { f.summary[4][4] = 3; }},
        {"rubric row outside the sheet", [](Fixture& f) { f.summary[1][1] = 8; }},
        {"contents row outside the sheet", [](Fixture& f) { f.rubriks[6][1] = 9; }},
        {"year of a table rubric not a number", [](Fixture& f) { f.contents[2][6] = "19x3"; }},
        {"page of a table rubric not a number", [](Fixture& f) { f.contents[7][3] = "пятнадцать"; }},
        {"groups never loaded", [](Fixture& f) { f.group_list.clear(); }},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.spoil(f);
        try {
            f.run();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const StageError& e) {
            EXPECT_STREQ(e.what(), "Не могу прочитать данные в массив!") << c.what;
        }
        // These failures come after the file is opened, so an empty file is left behind.
        EXPECT_EQ(read_file(f.dir.path() / "all_rubriks.htm"), "") << c.what;
    }

    Fixture f;
    f.with_summary_sheet = false;
    write_file_atomic(f.dir.path() / "all_rubriks.htm", "earlier\r\n");
    // Without the summary sheet, the error comes before the file is touched, so the earlier
    // contents survive.
    EXPECT_THROW(f.run(), StageError);
    EXPECT_EQ(read_file(f.dir.path() / "all_rubriks.htm"), "earlier\r\n");
}

}  // namespace
}  // namespace ogl
