/*
 * Tests the author index that All_Authors_Create writes to all_authors.htm from four sheets of the
 * session's workbook. The Fixture builds the book in memory from rows, runs the stage and returns
 * the page's bytes. Tests then compare whole pages, or search for fragments joined with CR LF. The
 * sheets refer to each other by row: each Авторы row holds a Содержание row; each summary row
 * holds the first Авторы row and count for one author; each Триплеты row holds the first summary
 * row and count of its group, with a letter.
 */
#include <gtest/gtest.h>

#include "archive/all_authors.h"
#include "fixture.h"

namespace ogl {
namespace {

using test::crlf;
using test::Rows;

const char* const kStyle = "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">";
const char* const kTableStart =
    "<table class=\"toc\" style=\"font-size=-2\" width=100% cellspacing=0 cellpadding=5><tr class=\"odd\">";
const char* const kNbsp = "<td class=\"toc\">&nbsp;</td>";
const char* const kBreak = "<div STYLE=\"{PAGE-BREAK-BEFORE: always}\"></div>";

// row is the author's row in the summary sheet and becomes the anchor number.
std::string author_cell(int row, const std::string& name) {
    return "<td class=\"toc\" width=\"33%\"><a href=\"#author_" + std::to_string(row) + "\">" + name + "</a></td>";
}

// Header in row 1; column 4 is the page, 6 the issue, 7 the year. Row 3 has neither rubric nor
// author.
const Rows kContents = {
    {"Рубрика", "Автор", "Название", "Стр", "Связь", "Номер", "Год"},
    {"Наука", "А. ИВАНОВ", "Свет", "5", {}, "03", "1991"},
    {{}, {}, "Тьма", "7", {}, "05", "1992"},
    {"Быт", "А. ИВАНОВ, B. SMITH", "Дом", "9", {}, "05", "1992"},
    {{}, "Б. ЁЛКИН", "Ёлка", "11", {}, "01", "1993"},
};

struct Fixture {
    Rows contents = kContents;
    // Author and the Содержание row of one of their articles. Row 4 has two authors and is listed
    // under each.
    Rows authors = {{"А. ИВАНОВ", 2}, {"А. ИВАНОВ", 4}, {"Б. ЁЛКИН", 5}, {"B. SMITH", 4}, {"Х. ХОЛМС", 3}};
    // Name, first Авторы row, number of rows, triplet and surname; for example, А. ИВАНОВ takes
    // Авторы rows 1 and 2.
    Rows summary = {
        {"B. SMITH", 4, 1, "SMI", "SMITH"},
        {"Б. ЁЛКИН", 3, 1, "ЁЛК", "ЁЛКИН"},
        {"А. ИВАНОВ", 1, 2, "ИВА", "ИВАНОВ"},
        {"Х. ХОЛМС", 5, 1, "ХОЛ", "ХОЛМС"},
    };
    // Triplet, first summary row, number of summary rows and letter.
    Rows triplets = {{"SMI", 1, 1, "S"}, {"ЁЛК", 2, 1, "Ё"}, {"ИВА", 3, 1, "И"}, {"ХОЛ", 4, 1, "Х"}};
    // Cleared to test a missing sheet.
    bool with_triplets_sheet = true;

    test::TempFolder dir{"archive"};
    NullUi ui;
    Session session{ui};

    // Runs the page; returns its bytes.
    std::string run() {
        auto book = std::make_shared<sheet::Book>();
        test::add_rows(*book, "Содержание", contents);
        test::add_rows(*book, "Авторы", authors);
        test::add_rows(*book, "Авторы (свод)", summary);
        if (with_triplets_sheet) test::add_rows(*book, "Триплеты", triplets);
        // The stage reads the book from the session and writes its page into app_folder.
        session.content_book = book;
        session.app_folder = dir.path();
        All_Authors_Create(session);
        return read_file(dir.path() / "all_authors.htm");
    }
};

TEST(AllAuthors, WholePage) {
    Fixture f;
    // The expected page line by line; crlf joins the lines with CR LF.
    std::vector<std::string> want = {
        kStyle, "<ul>", "<h1>Авторский указатель</h1>",
        "<table class=\"toc\" style=\"font-size=-2\" width=100% cellspacing=0 cellpadding=5>"};
    // One navigation row: the letter heading, the given cells, then empty cells up to seven.
    auto nav_row = [&](const char* cls, const char* letter, std::vector<std::string> cells) {
        want.push_back(std::string("<tr class=\"") + cls + "\"><td class=\"hd\">" + letter + "</td>");
        for (auto& c : cells) want.push_back(c);
        while (cells.size() < 7) cells.push_back(""), want.push_back(kNbsp);
        want.push_back("</tr>");
    };
    // Letters in code order; the Latin and "Ё" surnames under "Ъ", after "Х".
    nav_row("odd", "И", {"<td class=\"toc\"><a href=\"#triplet_200_1\">ИВА</a></td>"});
    nav_row("even", "Х", {"<td class=\"toc\"><a href=\"#triplet_213_1\">ХОЛ</a></td>"});
    nav_row("odd", "Ъ",
            {"<td class=\"toc\"><a href=\"#triplet_218_1\">SMI</a></td>",
             "<td class=\"toc\"><a href=\"#triplet_218_2\">ЁЛК</a></td>"});
    want.push_back("</table>");

    want.push_back(kBreak);
    // One section per triplet: anchor, label, summary row of its single author, and whether it is
    // the last.
    const struct {
        const char* anchor;
        const char* label;
        int row;
        const char* author;
        bool last;
    } sections[] = {
        {"218_1", "SMI", 1, "B. SMITH", false},
        {"218_2", "ЁЛК", 2, "Б. ЁЛКИН", false},
        {"200_1", "ИВА", 3, "А. ИВАНОВ", false},
        {"213_1", "ХОЛ", 4, "Х. ХОЛМС", true},
    };
    for (const auto& s : sections) {
        want.push_back(std::string("<h2><a name=\"triplet_") + s.anchor + "\">" + s.label + "</a></h2>");
        want.push_back(kTableStart);
        want.push_back(author_cell(s.row, s.author));
        if (!s.last) want.insert(want.end(), {kNbsp, kNbsp});  // the last section is not completed
        want.push_back("</tr></table>");
    }

    // Row 4 of Содержание has two authors, so the same item appears under B. SMITH and under А.
    // ИВАНОВ.
    const std::string twin =
        "<li><a href=\"1992/1992_05_06.djvu#9\">1992 №05-06 — [<font color=blue>Быт</font>] "
        "(<font color=green>А. ИВАНОВ, B. SMITH</font>) — Дом </a>";
    want.insert(want.end(),
                {
                    kBreak,
                    "<h2><a name=\"author_1\">B. SMITH</a></h2>",
                    "<ul>",
                    twin,
                    "</ul>",
                    "<h2><a name=\"author_2\">Б. ЁЛКИН</a></h2>",
                    "<ul>",
                    "<li><a href=\"1993/1993_01.djvu#11\">1993 №01 — (<font color=green>Б. ЁЛКИН</font>) — Ёлка </a>",
                    "</ul>",
                    // newest first
                    "<h2><a name=\"author_3\">А. ИВАНОВ</a></h2>",
                    "<ul>",
                    twin,
                    "<li><a href=\"1991/1991_03.djvu#5\">1991 №03 — [<font color=blue>Наука</font>] "
                    "(<font color=green>А. ИВАНОВ</font>) — Свет </a>",
                    "</ul>",
                    // neither rubric nor author text in the row
                    "<h2><a name=\"author_4\">Х. ХОЛМС</a></h2>",
                    "<ul>",
                    "<li><a href=\"1992/1992_05_06.djvu#7\">1992 №05-06 — Тьма </a>",
                    "</ul>",
                    "</ul>",
                });
    // The whole page is compared byte for byte.
    EXPECT_EQ(f.run(), crlf(want));
}

// The navigation row of the one letter "А", given n triplets of it.
std::vector<std::string> navigation_cells(int n) {
    Fixture f;
    f.triplets.clear();
    // A single placeholder summary row; triplets with a count of 0 need no authors.
    f.summary = {{"X", 0, 0, "X", "X"}};
    // n triplets of the letter А, none with authors, so only the navigation layout varies.
    for (int i = 1; i <= n; ++i) f.triplets.push_back({"А" + std::to_string(i), 1, 0, "А"});
    const std::string page = f.run();
    // The row of А is the first navigation row, with class "odd"; its seven cells follow, one per
    // line.
    const std::string start = "<tr class=\"odd\"><td class=\"hd\">А</td>\r\n";
    const std::size_t from = page.find(start);
    EXPECT_NE(from, std::string::npos);
    std::vector<std::string> cells;
    std::size_t p = from + start.size();
    for (int k = 0; k < 7; ++k) {
        const std::size_t e = page.find("\r\n", p);
        cells.push_back(page.substr(p, e - p));
        p = e + 2;
    }
    return cells;
}

TEST(AllAuthors, NavigationCellsSplitTripletsByNearestSeventh) {
    auto cell = [](const std::string& label, int k) {
        return "<td class=\"toc\"><a href=\"#triplet_192_" + std::to_string(k) + "\">" + label + "</a></td>";
    };
    struct Case {
        int n;
        std::vector<std::string> labels;  // "" for an empty cell
    };
    // Fewer than seven triplets get one cell each and leave the rest empty; 14 fill seven cells
    // two each. With 8 and 15 the extra triplets share a middle cell: cell 4 holds А4 - А5 and А7
    // - А9.
    const Case cases[] = {
        {3, {"А1", "А2", "А3", "", "", "", ""}},
        {8, {"А1", "А2", "А3", "А4 - А5", "А6", "А7", "А8"}},
        {14, {"А1 - А2", "А3 - А4", "А5 - А6", "А7 - А8", "А9 - А10", "А11 - А12", "А13 - А14"}},
        {15, {"А1 - А2", "А3 - А4", "А5 - А6", "А7 - А9", "А10 - А11", "А12 - А13", "А14 - А15"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> want;
        for (int k = 1; k <= 7; ++k) {
            const std::string& l = c.labels[static_cast<std::size_t>(k - 1)];
            // Cell k links to the anchor of the k-th navigation cell.
            want.push_back(l.empty() ? std::string(kNbsp) : cell(l, k));
        }
        EXPECT_EQ(navigation_cells(c.n), want) << c.n << " triplets";
    }
}

TEST(AllAuthors, TripletsSharingACellShareOneSection) {
    // Eight triplets of А with one author each; as in the navigation case for 8, cell 4 covers А4
    // and А5.
    Fixture f;
    f.triplets.clear();
    f.summary.clear();
    for (int i = 1; i <= 8; ++i) {
        f.triplets.push_back({"А" + std::to_string(i), i, 1, "А"});
        f.summary.push_back({"А. А" + std::to_string(i), 1, 1, "А" + std::to_string(i), "А" + std::to_string(i)});
    }
    const std::string page = f.run();
    // One section headed "А4 - А5" lists both authors in one row, filled out with an empty cell,
    // before the section of А6.
    const std::string cell4 = crlf({
        "<h2><a name=\"triplet_192_4\">А4 - А5</a></h2>",
        kTableStart,
        author_cell(4, "А. А4"),
        author_cell(5, "А. А5"),
        kNbsp,
        "</tr></table>",
        "<h2><a name=\"triplet_192_5\">А6</a></h2>",
    });
    EXPECT_NE(page.find(cell4), std::string::npos);
}

// One section of `count` authors, or two sections when `second` is set.
std::string page_with_authors(int count, bool second) {
    Fixture f;
    f.summary.clear();
    // count + 1 summary rows: БББ takes the first count rows, and ВВВ, when present, the extra
    // one.
    for (int i = 1; i <= count + 1; ++i) f.summary.push_back({"А. Б" + std::to_string(i), 1, 1, "БББ", "Б"});
    f.triplets = {{"БББ", 1, count, "Б"}};
    if (second) f.triplets.push_back({"ВВВ", count + 1, 1, "В"});
    return f.run();
}

TEST(AllAuthors, PageBreaksByEstimatedHeight) {
    // A new section gets the page-break heading once the running height
    // (27 per heading, 9 per row change) is above 193: 19 row changes.
    struct Case {
        int authors;
        bool breaks;
    };
    // 57 authors fill 19 rows of three, giving 18 row changes: 27 + 18·9 = 189, not above 193. 58
    // authors need a 20th row, and the 19th change gives 198, so ВВВ opens with a break heading.
    for (const Case c : {Case{57, false}, Case{58, true}}) {
        const std::string page = page_with_authors(c.authors, true);
        const bool has_break =
            page.find("<h2 style=\"{page-break-before: always}\"><a name=\"triplet_194_1\">ВВВ</a></h2>") !=
            std::string::npos;
        EXPECT_EQ(has_break, c.breaks) << c.authors;
        // With a break the plain anchored heading must be absent, and the other way round.
        EXPECT_EQ(page.find("<h2><a name=\"triplet_194_1\">") == std::string::npos, c.breaks) << c.authors;
    }

    // Inside a section the break comes with the 22nd row change (height 225),
    // right after that row was opened: an empty row, then a heading without
    // an anchor.
    const std::string page = page_with_authors(70, false);
    const std::string cont = crlf({
        author_cell(66, "А. Б66"),
        "</tr><tr class=\"odd\">",
        "</tr></table>",
        "<h2 style=\"{page-break-before: always}\">БББ</h2>",
        kTableStart,
        author_cell(67, "А. Б67"),
    });
    EXPECT_NE(page.find(cont), std::string::npos);
    // The four authors left after 66 bring no further break.
    EXPECT_EQ(page.find("<h2 style=", page.find(cont) + cont.size()), std::string::npos);
}

TEST(AllAuthors, SectionWithoutAuthorsGetsAnEmptyRow) {
    // A triplet with a count of 0 still gets its heading and a row of three empty cells.
    Fixture f;
    f.triplets = {{"SMI", 1, 0, "S"}, {"ЁЛК", 2, 1, "Ё"}, {"ИВА", 3, 1, "И"}, {"ХОЛ", 4, 1, "Х"}};
    const std::string page = f.run();
    EXPECT_NE(page.find(crlf({"<h2><a name=\"triplet_218_1\">SMI</a></h2>", kTableStart, kNbsp, kNbsp, kNbsp,
                              "</tr></table>", "<h2><a name=\"triplet_218_2\">ЁЛК</a></h2>"})),
              std::string::npos);
}

TEST(AllAuthors, BrokenSheetsEndTheStepWithAClearMessage) {
    struct Case {
        const char* what;
        void (*spoil)(Fixture&);
    };
    // Indices count from 0: authors[1][1] is row 2, column 2 of Авторы. The out-of-range cases
    // point past the last row of the sheet they refer to, or run a count beyond it.
    const Case cases[] = {
        {"text in an integer column", [](Fixture& f) { f.authors[1][1] = "четыре"; }},
        {"a fractional row number",
         [](Fixture& f) {
             f.summary[0][1] = test::V();
             f.summary[0][1].value = wb::Value::number(1.5);
         }},
        {"contents row outside the sheet", [](Fixture& f) { f.authors[0][1] = 99; }},
        {"author row outside the sheet", [](Fixture& f) { f.summary[2][2] = 40; }},
        {"summary row outside the sheet", [](Fixture& f) { f.triplets[3][1] = 9; }},
        {"negative row", [](Fixture& f) { f.authors[0][1] = -1; }},
        {"empty letter", [](Fixture& f) { f.triplets[1][3] = test::V(); }},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.spoil(f);
        // This earlier content shows that the file ends up empty, not left as it was.
        write_file_atomic(f.dir.path() / "all_authors.htm", "<p>an earlier run</p>\r\n");
        try {
            f.run();
            ADD_FAILURE() << c.what << ": no error";
        } catch (const StageError& e) {
            EXPECT_STREQ(e.what(), "Не могу прочитать данные в массив!") << c.what;
            EXPECT_FALSE(e.detail().empty()) << c.what;
        }
        // The page of an earlier run is left empty.
        EXPECT_EQ(read_file(f.dir.path() / "all_authors.htm"), "") << c.what;
    }
}

TEST(AllAuthors, DetailNamesTheSheetAndRow) {
    Fixture f;
    f.authors[1][1] = "четыре";
    try {
        f.run();
        ADD_FAILURE() << "no error";
    } catch (const StageError& e) {
        // Sheet, row and column counted from 1, then the offending text.
        EXPECT_EQ(e.detail(), "лист \"Авторы\", строка 2, столбец 2: не целое число (\"четыре\")");
    }
}

// A missing sheet leaves the earlier page unchanged, unlike the data errors above, which empty it.
TEST(AllAuthors, MissingSheetKeepsTheEarlierPage) {
    Fixture f;
    f.with_triplets_sheet = false;
    write_file_atomic(f.dir.path() / "all_authors.htm", "earlier\r\n");
    EXPECT_THROW(f.run(), StageError);
    EXPECT_EQ(read_file(f.dir.path() / "all_authors.htm"), "earlier\r\n");
}

// Without a content_book the stage returns without writing a page.
TEST(AllAuthors, NothingWithoutAWorkbook) {
    test::TempFolder dir{"archive"};
    NullUi ui;
    Session session(ui);
    session.app_folder = dir.path();
    All_Authors_Create(session);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "all_authors.htm"));
}

}  // namespace
}  // namespace ogl
