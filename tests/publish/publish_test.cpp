// Publishing on generated DjVu documents: the outlines of the issues' files,
// a missing or damaged file, a missing program, a second run; and the archive
// pages printed, converted and linked (when Chromium and pdf2djvu are there).
#include <gtest/gtest.h>
#include <stdlib.h>

#include "archive/fixture.h"
#include "archive/global_content.h"
#include "common/cp1251.h"
#include "issue/volume_page.h"
#include "publish/djvu_fixture.h"
#include "publish/publish.h"
#include "workbook/layout.h"

namespace ogl {
namespace {

namespace fs = std::filesystem;
using publish::Outline;
using publish::OutlineItem;
using test::DjvuTools;
using test::read_all;
using test::write_file;

OutlineItem E(const char* title, const char* url, std::vector<OutlineItem> children = {}) {
    return OutlineItem{cp1251::to_utf8(title), url, std::move(children)};
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = read_all(e.path());
    return files;
}

using test::PathGuard;

using Archive = test::PublishArchive;

TEST(PublishIssues, OutlinesOfTheIssuesFiles) {
    const DjvuTools t;
    if (!t.ok()) GTEST_SKIP() << "DjVuLibre (djvused, cjb2, djvm) is not installed: apt-get install djvulibre-bin";

    struct Case {
        const char* key;        // item of the issue list
        const char* djvu;       // its DjVu file ("" none)
        int pages;              // 0: a damaged file
        std::string bookmarks;  // bookmarks/<file key>.htm, Windows-1251 ("" none)
        Outline expected;       // the outline afterwards
        const char* journal;    // the error-log entry's issue ("" no entry)
        const char* message;    // and the start of its message
    };
    const std::string head = "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">\r\n";
    const Case cases[] = {
        {"1995_05",
         "1995/1995_05.djvu",
         20,
         head +
             "<ul>\r\n<li><a href=\"#3\">[Наука] Иванов — \"Звёзды\" и \\слэш</a></li>\r\n<ul>\r\n"
             "<li><a href=\"#4\">Петров — Луна &amp; Солнце</a></li>\r\n<ul>\r\n<li><a href=\"#5\">Глубже</a></li>\r\n"
             "</ul>\r\n</ul>\r\n<li><a href=\"#18\">Последняя</a></li>\r\n</ul>\r\n",
         {E("[Наука] Иванов — \"Звёзды\" и \\слэш", "#3", {E("Петров — Луна & Солнце", "#4", {E("Глубже", "#5")})}),
          E("Последняя", "#18")},
         "",
         ""},
        // The double issue is listed as 1992_05 and stored as 1992_05_06.
        {"1992_05",
         "1992/1992_05_06.djvu",
         12,
         head + "<ul>\r\n<li><a href=\"#2\">Двойной номер</a></li>\r\n</ul>\r\n",
         {E("Двойной номер", "#2")},
         "",
         ""},
        {"1996_01",
         "",
         0,
         head + "<ul>\r\n<li><a href=\"#2\">Нет файла</a></li>\r\n</ul>\r\n",
         {},
         "1996, №01",
         "Нет файла DjVu номера"},
        {"1997_02",
         "1997/1997_02.djvu",
         0,
         head + "<ul>\r\n<li><a href=\"#2\">Повреждён</a></li>\r\n</ul>\r\n",
         {},
         "1997, №02",
         "Файл DjVu повреждён"},
        {"1998_03", "1998/1998_03.djvu", 5, "", {}, "1998, №03", "Нет файла закладок"},
        // An unsafe key is never made into a file name.
        {"1999_../../x", "", 0, "", {}, "----, №--", "Ключ номера содержит недопустимые символы"},
    };

    Archive a;
    for (const Case& c : cases) {
        a.session.issue_list.add(c.key);
        if (*c.djvu) {
            fs::create_directories(a.file(c.djvu).parent_path());
            if (c.pages > 0)
                test::make_djvu(t, a.file(c.djvu), c.pages);
            else
                write_file(a.file(c.djvu), "AT&TFORM but not a document");
        }
        if (!c.bookmarks.empty()) write_file(a.file("bookmarks") / (layout::file_key(c.key) + ".htm"), c.bookmarks);
    }
    const auto before = snapshot(a.dir.path());

    Publish_DjVu(a.session, PublishOptions{true, false});
    const auto first = snapshot(a.dir.path());
    const std::vector<ErrorEntry> log = a.session.errors.entries();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        if (*c.djvu && c.pages > 0 && !c.bookmarks.empty()) {
            const Outline got = test::read_outline(t, a.file(c.djvu));
            EXPECT_EQ(got, c.expected) << test::dump(got);
            EXPECT_EQ(test::page_count(t, a.file(c.djvu)), c.pages);
        } else if (*c.djvu) {
            EXPECT_EQ(first.at(c.djvu), before.at(c.djvu)) << "left as it was";
        }
        if (*c.journal) {
            bool found = false;
            for (const ErrorEntry& e : log)
                found = found || (e.journal == c.journal && e.message.rfind(c.message, 0) == 0);
            EXPECT_TRUE(found) << "no error-log entry " << cp1251::to_utf8(c.message);
        }
    }
    EXPECT_EQ(log.size(), 4u);
    // Nothing but the issues' files changed, no temporary file left; the
    // list of what was made is kept for the next publish.
    EXPECT_EQ(first.size(), before.size() + 1);
    EXPECT_EQ(first.count(".oglavlenie/publish.txt"), 1u);

    // A second run gives the same files, and touches none of them.
    a.session.errors.clear();
    Publish_DjVu(a.session, PublishOptions{true, false});
    EXPECT_EQ(snapshot(a.dir.path()), first);
    // A file replaced since (a new scan) gets its outline again.
    for (const Case& c : cases)
        if (*c.djvu && c.pages > 0 && !c.bookmarks.empty()) {
            test::make_djvu(t, a.file(c.djvu), c.pages);
            Publish_DjVu(a.session, PublishOptions{true, false});
            EXPECT_EQ(test::read_outline(t, a.file(c.djvu)), c.expected);
            break;
        }
}

TEST(PublishIssues, MissingProgramStopsBeforeAnythingIsTouched) {
    const DjvuTools t;
    if (!t.ok()) GTEST_SKIP() << "DjVuLibre (djvused, cjb2, djvm) is not installed: apt-get install djvulibre-bin";
    Archive a;
    a.session.issue_list.add("1995_05");
    fs::create_directories(a.file("1995"));
    test::make_djvu(t, a.file("1995/1995_05.djvu"), 3);
    write_file(a.file("bookmarks/1995_05.htm"), "<ul><li><a href=\"#2\">A</a></li></ul>");
    write_file(a.file("all_content.htm"), "<p>x</p>");

    // A folder with only the programs a case keeps.
    const fs::path bin = a.dir.path().parent_path() / "bin";
    fs::create_directories(bin);
    struct Case {
        std::vector<fs::path> present;
        PublishOptions options;
        const char* package;
    };
    const fs::path pdf2djvu = publish::find_tool("pdf2djvu");
    std::vector<Case> cases = {{{}, {true, false}, "djvulibre-bin"}, {{t.djvused}, {false, true}, "pdf2djvu"}};
    if (!pdf2djvu.empty()) cases.push_back({{t.djvused, pdf2djvu}, {true, true}, "chromium-headless-shell"});
    const auto before = snapshot(a.dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        for (const auto& e : fs::directory_iterator(bin)) fs::remove(e.path());
        for (const fs::path& p : c.present) fs::create_symlink(p, bin / p.filename());
        PathGuard path(bin.string());
        try {
            Publish_DjVu(a.session, c.options);
            ADD_FAILURE() << "no error";
        } catch (const StageError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find("Не найдена программа"), std::string::npos) << cp1251::to_utf8(text);
            EXPECT_NE(text.find(std::string("apt-get install ") + c.package), std::string::npos)
                << cp1251::to_utf8(text);
        }
        auto after = snapshot(a.dir.path());
        for (const auto& e : fs::directory_iterator(bin)) after.erase(fs::relative(e.path(), a.dir.path()).string());
        EXPECT_EQ(after, before);
        EXPECT_TRUE(a.session.errors.lines().empty());
    }

    // Without the headless shell the browser itself prints (here a stand-in
    // that fails, so the page's error names it).
    if (pdf2djvu.empty()) return;
    for (const auto& e : fs::directory_iterator(bin)) fs::remove(e.path());
    for (const fs::path& p : {t.djvused, pdf2djvu}) fs::create_symlink(p, bin / p.filename());
    write_file(bin / "chromium", "#!/bin/sh\necho 'no display here' >&2\nexit 1\n");
    fs::permissions(bin / "chromium", fs::perms::owner_all);
    PathGuard path(bin.string());
    Publish_DjVu(a.session, PublishOptions{false, true});
    std::string log;
    for (const std::string& line : a.session.errors.lines()) log += line + "\n";
    EXPECT_NE(log.find("no display here"), std::string::npos) << cp1251::to_utf8(log);
}

TEST(PublishIssues, BookmarksInTheCheckingFormatAreRefusedByName) {
    struct Case {
        const char* html;
        bool checking;
    };
    const std::string style =
        "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">\r\n";
    const Case cases[] = {
        {"<ul>\r\n<li><a href=\"#3\">[Разное] <font color=red> - сборная рубрика</font></a></li>\r\n</ul>\r\n", true},
        {"<ul>\r\n<li><a href=\"#3\">[<font color=blue>Наука</font>] Свет (стр. 3)</a></li>\r\n</ul>\r\n", true},
        {"<ul>\r\n<li><a href=\"#9\">Майская (стр. 9, связь \"<font color=red>а1</font>\")</a></li>\r\n</ul>\r\n",
         true},
        {"<ul>\r\n<li><a href=\"#3\">[Наука] А. ИВАНОВ — Свет</a></li>\r\n</ul>\r\n", false},
        // A title that speaks of a page in brackets, in the reader format.
        {"<ul>\r\n<li><a href=\"#3\">Как читать ссылки (стр. 3) в тексте</a></li>\r\n</ul>\r\n", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(is_checking_format(style + c.html), c.checking) << c.html;

    Archive a;
    for (const char* key : {"1995_05", "1995_06", "1992_05"}) a.session.issue_list.add(key);
    write_file(a.file("bookmarks/1995_05.htm"), style + cases[1].html);
    write_file(a.file("bookmarks/1995_06.htm"), style + cases[3].html);
    write_file(a.file("bookmarks/1992_05_06.htm"), style + cases[0].html);
    const auto before = snapshot(a.dir.path());
    try {
        Publish_DjVu(a.session, PublishOptions{true, false});
        ADD_FAILURE() << "no error";
    } catch (const StageError& e) {
        EXPECT_EQ(std::string(e.what()), "Файлы закладок записаны в формате проверки, в DjVu они не вставлены");
        EXPECT_EQ(e.detail(),
                  "bookmarks/1995_05.htm, bookmarks/1992_05_06.htm: постройте их заново кнопкой "
                  "\"3. Создать файлы навигации и закладки\" (в командной строке: oglavlenie-cli build).");
    }
    EXPECT_EQ(snapshot(a.dir.path()), before);
}

TEST(PublishIssues, WithoutTheContentsWorkbookOnlyThePagesCanRun) {
    Archive a;
    a.session.content_book.reset();
    EXPECT_THROW(Publish_DjVu(a.session, PublishOptions{true, false}), StageError);
    EXPECT_NO_THROW(Publish_DjVu(a.session, PublishOptions{false, false}));
}

// The archive build's pages of a small archive printed, converted, linked and
// given the archive outline.
TEST(PublishPages, ArchivePagesBecomeDjvuWithRelativeLinksAndTheArchiveOutline) {
    const DjvuTools t;
    const fs::path pdf2djvu = publish::find_tool("pdf2djvu");
    if (!t.ok() || test::no_printer() || pdf2djvu.empty()) {
        std::printf(
            "SKIPPED: the pages path needs Chromium, pdf2djvu and DjVuLibre: "
            "apt-get install chromium-headless-shell pdf2djvu djvulibre-bin\n");
        GTEST_SKIP() << "Chromium, pdf2djvu or DjVuLibre is not installed: apt-get install chromium-headless-shell "
                        "pdf2djvu djvulibre-bin";
    }
    Archive a;
    a.session.content_book = test::small_archive();
    for (const char* key : {"1992_05", "2003_04"}) a.session.issue_list.add(key);
    Global_Content_Create(a.session);
    a.session.errors.clear();

    Publish_DjVu(a.session, PublishOptions{false, true});
    EXPECT_TRUE(a.session.errors.lines().empty()) << cp1251::to_utf8(a.session.errors.lines().front());

    for (const char* name : {"all_content.djvu", "all_authors.djvu", "all_rubriks.djvu"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::is_regular_file(a.file(name)));
        EXPECT_GE(test::page_count(t, a.file(name)), 1);
        // The archive outline: the three documents, the years, the search.
        const Outline o = test::read_outline(t, a.file(name));
        ASSERT_EQ(o.size(), 5u) << test::dump(o);
        EXPECT_EQ(o[0], E("Сквозное оглавление", "all_content.djvu"));
        EXPECT_EQ(o[3].title, cp1251::to_utf8("Архив"));
        ASSERT_EQ(o[3].children.size(), 16u);
        const OutlineItem& y1992 = o[3].children[2005 - 1992];
        EXPECT_EQ(y1992.title, cp1251::to_utf8("1992 год"));
        ASSERT_EQ(y1992.children.size(), 11u);
        EXPECT_EQ(y1992.children[4], E("1992 №05-06", "1992/1992_05_06.djvu"));
        // The build wrote the search page: the outline's search leads there.
        EXPECT_EQ(o[4], E("Сквозной поиск", "all_search.htm"));

        const auto ant = publish::run_tool({t.djvused.string(), a.file(name).string(), "-e", "output-ant"});
        ASSERT_TRUE(ant.ok());
        EXPECT_EQ(ant.out.find("file:"), std::string::npos) << "an absolute link is left";
    }
    // The cumulative contents links to the issues' files by relative path.
    const auto ant = publish::run_tool({t.djvused.string(), a.file("all_content.djvu").string(), "-e", "output-ant"});
    EXPECT_NE(ant.out.find("\"1992/1992_05_06.djvu"), std::string::npos) << ant.out.substr(0, 2000);
    EXPECT_NE(ant.out.find("\"2003/2003_04.djvu"), std::string::npos);

    // No PDF or temporary file is left in the folder; a second run gives the same files.
    const auto first = snapshot(a.dir.path());
    for (const auto& [name, bytes] : first) {
        EXPECT_EQ(name.find(".pdf"), std::string::npos) << name;
        if (name != ".oglavlenie/publish.txt") {
            EXPECT_NE(name[0], '.') << name;
        }
    }
    Publish_DjVu(a.session, PublishOptions{false, true});
    EXPECT_EQ(snapshot(a.dir.path()) == first, true) << "a second run changed a file";

    // A second publish makes again only what changed: the page whose HTML
    // changed, not the others.
    const auto time_of = [&](const char* name) { return fs::last_write_time(a.file(name)); };
    const auto content_time = time_of("all_content.djvu");
    const auto rubriks_time = time_of("all_rubriks.djvu");
    write_file(a.file("all_rubriks.htm"), read_all(a.file("all_rubriks.htm")) + "<p>Дополнение</p>\r\n");
    Publish_DjVu(a.session, PublishOptions{false, true});
    EXPECT_TRUE(a.session.errors.lines().empty());
    EXPECT_EQ(time_of("all_content.djvu"), content_time);
    EXPECT_NE(time_of("all_rubriks.djvu"), rubriks_time);
}

}  // namespace
}  // namespace ogl
