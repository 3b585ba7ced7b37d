/*
 * Tests for the bookmarks files written by Local_Content_Create and the issue sections written by
 * Write_Volume_Content. The fixture points the session's application folder at a temporary folder.
 * It builds a contents workbook and an issue list from rows and reads the files back by key. The
 * expected texts pin down the exact HTML: the stylesheet line, CRLF endings and lists nested by
 * tree level. They also fix the report messages, which keys may become file names, and the status
 * texts shown to the Ui.
 */
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "common/lines.h"
#include "issue/load_volume.h"
#include "issue/volume_page.h"
#include "issue_fixture.h"
#include "session/session.h"

namespace ogl {
namespace {

using test::Row;

// Every bookmarks file and every Write_Volume_Content page starts with this stylesheet line, even
// when no list follows it.
const std::string kStyle = "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">\r\n";

class BookmarksFiles : public ::testing::Test {
protected:
    // The bookmarks folder is made up front: the tests expect files in it, and the runs that write
    // nothing still list the folder.
    BookmarksFiles() : session(ui) {
        session.app_folder = folder.path();
        std::filesystem::create_directories(folder.path() / "bookmarks");
    }
    void open(const std::vector<Row>& rows, const std::vector<std::string>& composites = {}) {
        session.content_book = test::make_book(rows, composites);
        session.issue_list.clear();
        // There is one key per run of equal year and number, in row order. make_book turns the
        // same runs into vol_ range names, so every listed key has its range.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const std::string key = rows[i].year + "_" + rows[i].number;
            if (i == 0 || key != rows[i - 1].year + "_" + rows[i - 1].number) session.issue_list.add(key);
        }
    }
    std::string bookmarks(const std::string& file_key) {
        // Keys are held in the program's single-byte text, and the file name on disk is their
        // UTF-8 form.
        return read_file(folder.path() / "bookmarks" / cp1251::to_utf8(file_key + ".htm"));
    }
    std::vector<std::string> files() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder.path()))
            names.push_back(cp1251::from_utf8(std::filesystem::relative(e.path(), folder.path()).generic_string()));
        std::sort(names.begin(), names.end());
        return names;
    }

    // Declaration order matters: ui is built before session, whose constructor takes it.
    test::TempFolder folder;
    test::StatusUi ui;
    Session session;
};

TEST_F(BookmarksFiles, OneNodeTreeGivesFourLines) {
    open({{"", "", "Свет", "12", ""}});
    Local_Content_Create(session);
    EXPECT_EQ(bookmarks("1995_05"), kStyle + "<ul>\r\n<li><a href=\"#12\">Свет</a></li>\r\n</ul>\r\n");
    EXPECT_EQ(ui.statuses.back(), "Готово");
}

// With "Разное" as a composite rubric, its rows gather under one "[Разное]" node placed where its
// first row is and linked to that row's page. A main article with link аN gets its дN sub-article
// one list level deeper. Each deeper level opens a <ul> that closes before the next sibling.
TEST_F(BookmarksFiles, NestedListsOpenAndCloseByLevel) {
    open({{"Разное", "", "Открытие", "2", ""},
          {"Наука", "", "Свет", "10", "а7"},
          {"", "", "Окончание", "40", "д7"},
          {"Разное", "А. ИВАНОВ", "Дача", "44", "а8"},
          {"", "", "Грядки", "45", "д8"}},
         {"Разное"});
    Local_Content_Create(session);
    EXPECT_EQ(bookmarks("1995_05"), kStyle +
                                        "<ul>\r\n"
                                        "<li><a href=\"#2\">[Разное]</a></li>\r\n"
                                        "<ul>\r\n"
                                        "<li><a href=\"#2\">Открытие</a></li>\r\n"
                                        "<li><a href=\"#44\">А. ИВАНОВ — Дача</a></li>\r\n"
                                        "<ul>\r\n"
                                        "<li><a href=\"#45\">Грядки</a></li>\r\n"
                                        "</ul>\r\n"
                                        "</ul>\r\n"
                                        "<li><a href=\"#10\">[Наука] — Свет</a></li>\r\n"
                                        "<ul>\r\n"
                                        "<li><a href=\"#40\">Окончание</a></li>\r\n"
                                        "</ul>\r\n"
                                        "</ul>\r\n");
    EXPECT_TRUE(session.errors.empty());
}

// In debug mode a line shows the rubric in blue and adds the page and link. A missing partner is
// reported once per row: the two д9 rows give two identical reports, and neither row appears in
// the file.
TEST_F(BookmarksFiles, CheckingFormatAndBrokenLinksReportedOncePerOccurrence) {
    open({{"Наука", "", "Свет", "10", "а7"}, {"", "", "Хвост", "30", "д9"}, {"", "", "Хвост", "31", "д9"}});
    session.debug_mode = true;
    Local_Content_Create(session);
    EXPECT_EQ(bookmarks("1995_05"), kStyle +
                                        "<ul>\r\n<li><a href=\"#10\">[<font color=blue>Наука</font>] Свет "
                                        "(стр. 10, связь \"<font color=red>а7</font>\")</a></li>\r\n</ul>\r\n");
    std::vector<std::string> messages;
    for (const auto& e : session.errors.entries()) messages.push_back(e.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"Не найдено ни одной подвёрстки (д7) для [Наука  Свет] (а7)",
                                                  "Нет главной статьи (а9) для подвёрстки [  Хвост] (д9)",
                                                  "Нет главной статьи (а9) для подвёрстки [  Хвост] (д9)"}));
}

// Each issue key gets a file of its own. 1992 with 05 becomes 1992_05_06 both in the file name and
// in the status text, which names the .djvu file.
TEST_F(BookmarksFiles, OneFilePerIssueAndTheDoubleIssueFileName) {
    open({{"", "", "Первая", "3", "", "05", "1992"},
          {"", "", "Вторая", "4", "", "07", "1992"},
          {"", "", "Третья", "5", "", "05", "1993"}});
    Local_Content_Create(session);
    EXPECT_EQ(files(), (std::vector<std::string>{"bookmarks", "bookmarks/1992_05_06.htm", "bookmarks/1992_07.htm",
                                                 "bookmarks/1993_05.htm"}));
    EXPECT_EQ(bookmarks("1992_05_06"), kStyle + "<ul>\r\n<li><a href=\"#3\">Первая</a></li>\r\n</ul>\r\n");
    EXPECT_NE(std::find(ui.statuses.begin(), ui.statuses.end(), "Создание закладок для 1992_05_06.djvu..."),
              ui.statuses.end());
}

// Four keys are refused: the ones with "..", either slash or a blank. Each refusal adds a report
// with dashes for journal and page. Only 1995_05 is written, and no other file appears anywhere in
// the folder.
TEST_F(BookmarksFiles, UnsafeKeysAreReportedAndNeverUsedAsFileNames) {
    open({{"", "", "Свет", "12", "", "05", "1995"}});
    session.issue_list.clear();
    for (const char* key : {"../x_05", "a\\b_05", "1995 г_05", "/etc/x_05", "1995_05"}) session.issue_list.add(key);
    Local_Content_Create(session);
    EXPECT_EQ(files(), (std::vector<std::string>{"bookmarks", "bookmarks/1995_05.htm"}));
    ASSERT_EQ(session.errors.size(), 4u);
    EXPECT_EQ(session.errors.entries()[0].journal, "----, №--");
    EXPECT_EQ(session.errors.entries()[0].page, "---");
    EXPECT_EQ(session.errors.entries()[0].message, "Ключ номера содержит недопустимые символы (../x_05)");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "x_05.htm"));
}

// Latin or Cyrillic letters in the year are accepted, and so is an empty number: 1994 with no
// number gives "1994_".
TEST_F(BookmarksFiles, OddButHarmlessKeysAreWritten) {
    open({{"", "", "А", "1", "", "09", "1995г"},
          {"", "", "Б", "2", "", "", "1994"},
          {"", "", "В", "3", "", "05", "19x2"}});
    Local_Content_Create(session);
    EXPECT_EQ(files(), (std::vector<std::string>{"bookmarks", "bookmarks/1994_.htm", "bookmarks/1995г_09.htm",
                                                 "bookmarks/19x2_05.htm"}));
    EXPECT_TRUE(session.errors.empty());
}

// With no workbook only the final status is shown. An open workbook with no rows writes no file.
TEST_F(BookmarksFiles, NothingOpenOrNothingListedWritesNothing) {
    Local_Content_Create(session);
    EXPECT_EQ(ui.statuses, std::vector<std::string>{"Готово"});
    open({});
    Local_Content_Create(session);
    EXPECT_EQ(files(), std::vector<std::string>{"bookmarks"});
    EXPECT_EQ(ui.statuses.back(), "Готово");
}

// Files are written in list order, so 1995_05 is complete before the missing vol_1995_06 range
// throws. The old 1995_06 file keeps its bytes. The last status is the one announcing 1995_06, so
// no final status follows it.
TEST_F(BookmarksFiles, MissingRangeNameStopsWithEarlierFilesCompleteAndOldFileKept) {
    open({{"", "", "Свет", "12", "", "05", "1995"}});
    session.issue_list.add("1995_06");
    write_file_atomic(folder.path() / "bookmarks" / "1995_06.htm", "old\r\n");
    EXPECT_THROW(Local_Content_Create(session), wb::SheetError);
    EXPECT_EQ(bookmarks("1995_05"), kStyle + "<ul>\r\n<li><a href=\"#12\">Свет</a></li>\r\n</ul>\r\n");
    EXPECT_EQ(bookmarks("1995_06"), "old\r\n");
    EXPECT_EQ(ui.statuses.back(), "Создание закладок для 1995_06.djvu...");
}

TEST_F(BookmarksFiles, CumulativeSectionHeadingCoverAndEntries) {
    // The rows are put in the double issue so that the heading and the links use the key
    // 1992_05_06.
    session.volume_content = test::make_rows({{"Наука", "А. ИВАНОВ", "Свет", "7", ""}, {"", "", "", "9", ""}});
    for (auto& row : session.volume_content) {
        row.year = "1992";
        row.number = "05";
    }
    const VolumeTree tree = Build_Volume_Tree(session);
    const std::string heading =
        "<ul><h1 STYLE=\"{clear: left; PAGE-BREAK-BEFORE: always}\"><a href=\"1992/1992_05_06.djvu\" "
        "name=\"nomer_1992_05_06\">Тевралин №05-06, 1992</a></h1></ul>\r\n";
    // The row with no title is written as "-=*=-". Each link points to a page anchor in the DjVu
    // file inside the year's folder.
    const std::string entries =
        "<ul>\r\n"
        "<li><a href=\"1992/1992_05_06.djvu#7\">(<font color=green>А. ИВАНОВ</font>) — Свет</a></li>\r\n"
        "<li><a href=\"1992/1992_05_06.djvu#9\">-=*=-</a></li>\r\n"
        "</ul>\r\n";

    LineList page;
    // With the flag set, the section opens with an h1 anchored as nomer_<key>, followed by a cover
    // picture. Without face/1992_05_06.jpg the picture is face/unknown.jpg.
    Write_Volume_Content(session, tree, true, page);
    EXPECT_EQ(page.text(), heading +
                               "<a href=\"1992/1992_05_06.djvu\"><img src=\"face/unknown.jpg\" align=right "
                               "hspace=10 border=0></a>\r\n" +
                               entries);

    std::filesystem::create_directories(folder.path() / "face");
    // An empty file is enough: only its existence switches the cover to face/<key>.jpg.
    write_file_atomic(folder.path() / "face" / "1992_05_06.jpg", "");
    LineList with_cover;
    with_cover.add("before");  // sections follow whatever the page holds
    Write_Volume_Content(session, tree, true, with_cover);
    EXPECT_EQ(with_cover.text(), "before\r\n" + heading +
                                     "<a href=\"1992/1992_05_06.djvu\"><img src=\"face/1992_05_06.jpg\" align=right "
                                     "hspace=10 border=0></a>\r\n" +
                                     entries);
}

// An empty tree with the flag off gives the stylesheet line alone, with no <ul> pair.
TEST_F(BookmarksFiles, EmptyTreeHasNoList) {
    LineList page;
    Write_Volume_Content(session, VolumeTree{}, false, page);
    EXPECT_EQ(page.text(), kStyle);
}

}  // namespace
}  // namespace ogl
