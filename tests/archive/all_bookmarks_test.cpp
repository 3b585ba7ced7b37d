/*
 * Checks All_Bookmarks_Create, which writes all_bookmarks.htm into the session's app folder. The
 * file is a nested CRLF-separated list: links to the three index documents, an archive branch with
 * one sub-list per year from 2005 down to 1990, and a search link last. The first test pins the
 * opening lines, the 1992 block and the closing lines, then counts lines. The second test shows
 * that the workbook, the issue list and repeated runs leave the file byte-for-byte the same.
 */
#include <gtest/gtest.h>

#include "archive/all_bookmarks.h"
#include "fixture.h"

namespace ogl {
namespace {

using test::crlf;

TEST(AllBookmarks, OutlineOfTheWholeArchive) {
    test::TempFolder dir{"archive"};
    NullUi ui;
    Session session(ui);
    session.app_folder = dir.path();
    All_Bookmarks_Create(session);
    // The file is read only after creation, so the test sees exactly what All_Bookmarks_Create
    // left on disk.
    const std::string page = read_file(dir.path() / "all_bookmarks.htm");

    const std::string head = crlf({
        "<ul>",
        "<li><a href=\"all_content.djvu\">Сквозное оглавление</a></li>",
        "<li><a href=\"all_authors.djvu\">Авторский указатель</a></li>",
        "<li><a href=\"all_rubriks.djvu\">Рубрикатор</a></li>",
        "<li><a href=\"#\">Архив</a></li>",
        "<ul>",
        "<li><a href=\"#\">2005 год</a></li>",
        "<ul>",
        "<li><a href=\"2005/2005_01.djvu\">2005 №01</a></li>",
    });
    // Comparing the prefix shows that the newest year, 2005, opens the archive branch and that its
    // first issue follows directly.
    EXPECT_EQ(page.substr(0, head.size()), head);

    // The double issue is one entry, and 1992 has eleven.
    const std::string year1992 = crlf({
        "<li><a href=\"#\">1992 год</a></li>",
        "<ul>",
        "<li><a href=\"1992/1992_01.djvu\">1992 №01</a></li>",
        "<li><a href=\"1992/1992_02.djvu\">1992 №02</a></li>",
        "<li><a href=\"1992/1992_03.djvu\">1992 №03</a></li>",
        "<li><a href=\"1992/1992_04.djvu\">1992 №04</a></li>",
        "<li><a href=\"1992/1992_05_06.djvu\">1992 №05-06</a></li>",
        "<li><a href=\"1992/1992_07.djvu\">1992 №07</a></li>",
        "<li><a href=\"1992/1992_08.djvu\">1992 №08</a></li>",
        "<li><a href=\"1992/1992_09.djvu\">1992 №09</a></li>",
        "<li><a href=\"1992/1992_10.djvu\">1992 №10</a></li>",
        "<li><a href=\"1992/1992_11.djvu\">1992 №11</a></li>",
        "<li><a href=\"1992/1992_12.djvu\">1992 №12</a></li>",
        "</ul>",
        "<li><a href=\"#\">1991 год</a></li>",
    });
    // Finding the whole block at once also proves order: 1992's sub-list closes and 1991's heading
    // follows, so years descend without a gap.
    EXPECT_NE(page.find(year1992), std::string::npos);

    const std::string tail = crlf({
        "<li><a href=\"1990/1990_12.djvu\">1990 №12</a></li>",
        "</ul>",
        "</ul>",
        "<li><a href=\"search.exe\">Сквозной поиск</a></li>",
        "</ul>",
    });
    // Without this guard, page.size() - tail.size() would wrap around on a short page and substr
    // would throw instead of failing cleanly.
    ASSERT_GE(page.size(), tail.size());
    EXPECT_EQ(page.substr(page.size() - tail.size()), tail);

    // 16 years of 12 issues, less the sixth of 1992; 3 lines per year; 9 more.
    std::size_t lines = 0;
    // Each CRLF ends one line, so this counts lines; the next search starts at p + 2 to step past
    // the pair just found.
    for (std::size_t p = page.find("\r\n"); p != std::string::npos; p = page.find("\r\n", p + 2)) ++lines;
    // 191 issue lines plus 48 year lines (heading, open, close) plus 9 others gives 248. The 9 are
    // the outer open and close, three index links, the archive link, the archive open and close,
    // and the search link.
    EXPECT_EQ(lines, 16u * 12u - 1u + 16u * 3u + 9u);
    EXPECT_EQ(page.find("1992_06"), std::string::npos);
}

// The second session has a workbook, a listed issue and two runs, yet it must match a bare
// session's output, so the bookmarks depend on none of these.
TEST(AllBookmarks, SameOnEveryRunWhateverTheWorkbook) {
    test::TempFolder a{"archive"};
    test::TempFolder b{"archive"};
    NullUi ui;
    Session first(ui);
    first.app_folder = a.path();
    All_Bookmarks_Create(first);

    Session second(ui);
    second.app_folder = b.path();
    auto book = std::make_shared<sheet::Book>();
    book->add_sheet("Содержание");
    second.content_book = book;
    second.issue_list.add("2003_04");
    All_Bookmarks_Create(second);
    // Running twice must replace the file, not append to it, or the comparison below would see a
    // doubled page.
    All_Bookmarks_Create(second);

    EXPECT_EQ(read_file(a.path() / "all_bookmarks.htm"), read_file(b.path() / "all_bookmarks.htm"));
}

}  // namespace
}  // namespace ogl
