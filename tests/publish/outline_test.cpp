// The bookmarks pages read as trees, the djvused outline text, and the links of
// a converted page made relative: pure text, no outside program.
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "publish/djvu_fixture.h"
#include "publish/links.h"
#include "publish/outline.h"

namespace ogl::publish {
namespace {

// An expected entry; the title is program text (Windows-1251), compared as UTF-8.
OutlineItem E(const char* title, const char* url, std::vector<OutlineItem> children = {}) {
    // The title is converted but the url is kept as given, and the children are moved into the new
    // item.
    return OutlineItem{cp1251::to_utf8(title), url, std::move(children)};
}

TEST(BookmarksTree, NestedListsEntitiesAndMarkup) {
    struct Case {
        const char* name;
        std::string html;  // Windows-1251
        Outline expected;
    };
    // Put before a list to show that a stylesheet link ahead of the first list yields no entry.
    const std::string style =
        "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">\r\n";
    // The second case spells its third entry as an OutlineItem, not with E: its expected title
    // already holds UTF-8 bytes (the replacement character for &#0;), which E would convert again
    // as Windows-1251.
    const Case cases[] = {
        {"an issue: a list after an entry holds its children",
         style + "<ul>\r\n<li><a href=\"#3\">[Наука] Иванов — Звёзды</a></li>\r\n<ul>\r\n"
                 "<li><a href=\"#4\">Петров — Луна</a></li>\r\n<ul>\r\n<li><a href=\"#5\">Глубже</a></li>\r\n</ul>\r\n"
                 "<li><a href=\"#6\">Сидоров</a></li>\r\n</ul>\r\n<li><a href=\"#18\">Последняя</a></li>\r\n</ul>\r\n",
         {E("[Наука] Иванов — Звёзды", "#3", {E("Петров — Луна", "#4", {E("Глубже", "#5")}), E("Сидоров", "#6")}),
          E("Последняя", "#18")}},
        {"quotes, backslashes, entities and markup inside a title",
         "<ul><li><a href=\"#7\">Статья \"в кавычках\" C:\\путь &amp; &laquo;ёлка&raquo; &#1046;&#x416; "
         "&nbsp;x</a></li>"
         "<li><a href='#8'><font color=red>Красный</font>   <b>жирный</b>\r\n  текст</a></li>"
         "<li><a href=\"#9\">a < b &unknown; &#0;</a></li></ul>",
         {E("Статья \"в кавычках\" C:\\путь & «ёлка» ЖЖ \xA0x", "#7"), E("Красный жирный текст", "#8"),
          OutlineItem{"a < b &unknown; \xEF\xBF\xBD", "#9", {}}}},
        {"the archive outline: group entries with \"#\" and document links",
         "<ul>\r\n<li><a href=\"all_content.djvu\">Сквозное оглавление</a></li>\r\n"
         "<li><a href=\"#\">Архив</a></li>\r\n<ul>\r\n<li><a href=\"#\">1992 год</a></li>\r\n<ul>\r\n"
         "<li><a href=\"1992/1992_05_06.djvu\">1992 №05-06</a></li>\r\n</ul>\r\n</ul>\r\n"
         "<li><a href=\"search.exe\">Сквозной поиск</a></li>\r\n</ul>\r\n",
         {E("Сквозное оглавление", "all_content.djvu"),
          E("Архив", "#", {E("1992 год", "#", {E("1992 №05-06", "1992/1992_05_06.djvu")})}),
          E("Сквозной поиск", "search.exe")}},
        {"no entries", style + "<ul>\r\n</ul>\r\n", {}},
        {"a list with no entry before it joins its parent; an entry without a link groups",
         "<ul><ul><li><a href=\"#2\">A</a></li></ul><li>Без ссылки</li></ul><!-- <li>нет</li> -->",
         {E("A", "#2"), E("Без ссылки", "#")}},
    };
    // SCOPED_TRACE names the failing case, and dump prints the whole outline that was read so a
    // mismatch can be seen.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outline got = parse_bookmarks(c.html);
        EXPECT_EQ(got, c.expected) << test::dump(got);
    }
}

TEST(BookmarksTree, DeepNestingStopsGrowingAtTheLimit) {
    std::string html;
    // Each piece opens a list right after an entry, so each piece would nest one level deeper than
    // the one before it.
    for (int i = 0; i < 1000; ++i) html += "<ul><li><a href=\"#1\">x</a></li>";
    int depth = 0;
    const Outline o = parse_bookmarks(html);
    // Walks down through the last entry of each level and counts levels until it meets an empty
    // one; with the cap, 1000 pieces give exactly kMaxDepth levels.
    for (const Outline* level = &o; !level->empty(); level = &level->back().children) ++depth;
    EXPECT_EQ(depth, kMaxDepth);
}

TEST(DjvusedOutline, StringsAreEscapedAndTheScriptEndsWithAPeriodLine) {
    // A quote and a backslash each get a backslash in front of them.
    EXPECT_EQ(djvused_string("a\"b\\c"), "\"a\\\"b\\\\c\"");
    // Bytes outside plain printable ASCII become three-digit octal escapes: 0xD0 = 208 =
    // 3·64+2·8+0 gives \320, a newline gives \012 and 0x7F gives \177.
    EXPECT_EQ(djvused_string("\xD0\x96\n\x7F"), "\"\\320\\226\\012\\177\"");
    const Outline o = {OutlineItem{"A", "#1", {OutlineItem{"B", "#2", {}}}}, OutlineItem{".", "#", {}}};
    // Each nesting level indents one space more, and the script ends with a line holding a single
    // period.
    EXPECT_EQ(outline_script(o), "set-outline\n(bookmarks\n (\"A\" \"#1\"\n  (\"B\" \"#2\"))\n (\".\" \"#\"))\n.\n");
    // An empty outline gives a removal command with no period line after it.
    EXPECT_EQ(outline_script({}), "remove-outline\n");
}

TEST(RelativeLinks, OnlyTheFoldersOwnPrefixIsTakenOff) {
    // The folder "/srv/pub "архив"" as the browser writes it in URLs.
    const std::filesystem::path folder = "/srv/pub \"" + cp1251::to_utf8("архив") + "\"";
    // The expected form of the folder: a space becomes %20, a quote %22, the other bytes are
    // escaped in upper case, and the folder ends with a slash.
    const std::string enc = "file:///srv/pub%20%22%D0%B0%D1%80%D1%85%D0%B8%D0%B2%22/";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"(maparea \"" + enc + "1995/1995_06.djvu#12\" \"\" (rect 1 2 3 4) (xor))",
         "(maparea \"1995/1995_06.djvu#12\" \"\" (rect 1 2 3 4) (xor))"},
        // Lower-case escapes and plain bytes decode the same.
        {"\"file:///srv/pub%20%22%d0%b0%d1%80%d1%85%d0%b8%d0%b2%22/all_content.djvu\"", "\"all_content.djvu\""},
        // Internal links, other folders and a folder whose name only begins the same stay.
        {"(maparea \"#p0005.djvu\" \"\")", "(maparea \"#p0005.djvu\" \"\")"},
        {"\"file:///srv/other/1995/1995_06.djvu\"", "\"file:///srv/other/1995/1995_06.djvu\""},
        {"\"file:///srv/pub%20%22%D0%B0%D1%80%D1%85%D0%B8%D0%B2%22x/a.djvu\"",
         "\"file:///srv/pub%20%22%D0%B0%D1%80%D1%85%D0%B8%D0%B2%22x/a.djvu\""},
        // Escaped quotes in other strings are stepped over, metadata kept.
        {"(metadata (Title \"a \\\"q\\\" b\"))\n(maparea \"" + enc + "x.djvu\" \"\\\"\")",
         "(metadata (Title \"a \\\"q\\\" b\"))\n(maparea \"x.djvu\" \"\\\"\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(relative_links(c.in, folder), c.out);
    }
    // Only cases 0 and 1 hold links under the folder; case 3 names another folder, so the count is
    // 2.
    int changed = 0;
    relative_links(cases[0].in + "\n" + cases[1].in + "\n" + cases[3].in, folder, &changed);
    EXPECT_EQ(changed, 2);
    // file_url must build the same prefix that relative_links takes off.
    EXPECT_EQ(file_url(folder / "a.htm"), enc + "a.htm");
}

// Pieces join when they have the same target, the same top and height, and the left edge of each
// equals the right edge of the one before. In the first case 266+15 = 281 and 281+1213 = 1494, so
// the three become one area of width 1494+662−266 = 1890. That is two joins.
TEST(LinkPieces, PiecesSideBySideOnOneLineBecomeOneArea) {
    struct Case {
        const char* name;
        std::string in, out;
        int joined;
    };
    const std::string a = "(maparea \"1995/1995_03.djvu#83\" \"\" (rect ";
    const std::string b = "(maparea \"1995/1995_04.djvu#2\" \"\" (rect ";
    // In the second case the first two lines have different targets, the third lies at another
    // top, and the fourth starts at 16 where the third ends at 10+5 = 15.
    const Case cases[] = {
        {"three pieces of one link",
         "select \"p0004.djvu\" # page 4\nset-ant\n" + a + "266 2794 15 53) (xor))\n" + a +
             "281 2794 1213 53) (xor))\n" + a + "1494 2794 662 53) (xor))\n.\n",
         "select \"p0004.djvu\" # page 4\nset-ant\n" + a + "266 2794 1890 53) (xor))\n.\n", 2},
        {"another link, another line or a gap stays apart",
         a + "0 10 5 5) (xor))\n" + b + "5 10 5 5) (xor))\n" + b + "10 20 5 5) (xor))\n" + b + "16 20 5 5) (xor))\n",
         a + "0 10 5 5) (xor))\n" + b + "5 10 5 5) (xor))\n" + b + "10 20 5 5) (xor))\n" + b + "16 20 5 5) (xor))\n",
         0},
        {"a last line without its line end is kept as it is", a + "0 10 5 5) (xor))\n" + a + "5 10 5 5) (xor))",
         a + "0 10 5 5) (xor))\n" + a + "5 10 5 5) (xor))", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // It starts at −1 so that a result of 0 shows the count was written even when nothing was
        // joined.
        int joined = -1;
        EXPECT_EQ(join_link_pieces(c.in, &joined), c.out);
        EXPECT_EQ(joined, c.joined);
    }
}

}  // namespace
}  // namespace ogl::publish
