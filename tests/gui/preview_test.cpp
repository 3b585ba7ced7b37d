// The preview "Оглавление в HTML": a page the stages wrote, as a browser
// shows it, and what it does with links, scripts and the network.
#include <QSignalSpy>
#ifdef OGL_WEBENGINE
#include <QTcpServer>  // Qt Network comes with Qt WebEngine
#endif
#include <gtest/gtest.h>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>

#include "app/gui/html_preview.h"
#include "app/gui/main_window.h"
#include "app/gui/qt_text.h"
#include "gui/gui_fixture.h"

namespace ogl::gui {
namespace {

using testing::page_text;
using testing::quiet_stages;
using testing::scratch_folder;
using testing::ScriptedDialogs;
using testing::write_bytes;

// The skip message shared by the engine tests, whether they find the engine missing at run time
// through HtmlPreview::browser_engine() or at build time through OGL_WEBENGINE.
const char* const kNoEngine =
    "Qt WebEngine is not in this build (the sanitizer build leaves it out): the browser engine's preview is "
    "not tested here";

// What a script beside the page returns, once the page is there.
QVariant evaluate(const HtmlPreview& preview, const QString& script) {
    // Waiting first makes the script run on the loaded page rather than on one still loading; the
    // page text itself is thrown away.
    page_text(preview);  // waits for the page
    QVariant result;
    bool have = false;
    // The answer comes back later through the event loop, which qWaitFor keeps turning, so the
    // callback only sets the flag and the value.
    preview.evaluate(script, [&](const QVariant& v) {
        result = v;
        have = true;
    });
    // On a timeout the test is marked failed but goes on with an invalid QVariant, so the caller's
    // comparison fails as well instead of stopping the run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return have; }, 30000)) << "no answer from the page";
    return result;
}

TEST(WindowPreview, LinksStayOrGoToTheUsersProgramByWhatTheyPointTo) {
    struct Case {
        const char* url;
        LinkAction action;
    };
    // The table expects .htm and .html pages, in any case and with or without a fragment, to be
    // shown; DjVu, PDF, https and mailto to go to the user's program; anything else, pictures, ftp
    // and javascript included, to be ignored.
    const Case cases[] = {
        {"file:///a/all_authors.htm", LinkAction::Show},       {"file:///a/bookmarks/1995_05.HTM#3", LinkAction::Show},
        {"file:///a/all_content.html", LinkAction::Show},      {"file:///a/1995/1995_05.djvu#12", LinkAction::External},
        {"file:///a/1995/1995_05.DJVU", LinkAction::External}, {"file:///a/all_content.pdf", LinkAction::External},
        {"https://example.org/", LinkAction::External},        {"mailto:editor@example.org", LinkAction::External},
        {"file:///a/face/1995_05.jpg", LinkAction::Ignore},    {"ftp://example.org/a.htm", LinkAction::Ignore},
        {"javascript:alert(1)", LinkAction::Ignore},
    };
    // Streaming the URL names the failing case among the eleven.
    for (const Case& c : cases) EXPECT_EQ(link_action(QUrl(c.url)), c.action) << c.url;
    // Scripts run only for a local file named all_search.htm, in any case; the same name over http
    // does not count.
    EXPECT_TRUE(runs_scripts(QUrl("file:///a/all_search.htm")));
    EXPECT_TRUE(runs_scripts(QUrl("file:///a/ALL_SEARCH.HTM")));
    EXPECT_FALSE(runs_scripts(QUrl("file:///a/all_content.htm")));
    EXPECT_FALSE(runs_scripts(QUrl("http://a/all_search.htm")));
}

TEST(WindowPreview, ShowsTheCp1251PageAndReadsARebuiltPageAnew) {
    const auto folder = scratch_folder("preview");
    // The style sheet's LINK points at an all_content.css that is not there, and the heading must
    // still come through.
    std::string page =
        "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">\r\n"
        "<H1>Тевралин 1990 - 2005</H1>\r\n";
    write_bytes(folder / "all_content.htm", page);
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, quiet_stages());
    w.show_page(folder / "all_content.htm");
    EXPECT_TRUE(page_text(*w.html_preview).trimmed().startsWith(qs("Тевралин 1990 - 2005")))
        << page_text(*w.html_preview).left(40).toStdString();
    EXPECT_EQ(w.html_preview->source(), QUrl::fromLocalFile(qpath(folder / "all_content.htm")));

    // Same path, new bytes: the second show_page must read the file again, not reuse what it
    // showed for that URL before.
    write_bytes(folder / "all_content.htm", "<p>Другой</p>\r\n");
    w.show_page(folder / "all_content.htm");
    EXPECT_EQ(page_text(*w.html_preview).trimmed(), qs("Другой"));
}

TEST(WindowPreview, CumulativePageOfAnEarlierBuildIsShownAtStart) {
    const auto folder = scratch_folder("preview_start");
    ScriptedDialogs dialogs;
    {
        TForm1 w(folder, dialogs, quiet_stages());
        EXPECT_TRUE(w.html_preview->source().isEmpty());
        EXPECT_FALSE(w.btn_open_browser->isEnabled());
    }
    write_bytes(folder / "all_content.htm", "<H1>Тевралин 1990 - 2005</H1>\r\n");
    // No show_page call here: the window itself loads an existing all_content.htm when it is
    // built.
    TForm1 w(folder, dialogs, quiet_stages());
    EXPECT_EQ(w.html_preview->source(), QUrl::fromLocalFile(qpath(folder / "all_content.htm")));
    EXPECT_TRUE(w.btn_open_browser->isEnabled());
    EXPECT_TRUE(page_text(*w.html_preview).contains(qs("Тевралин")));
}

// Qt's text browser, where the build has no browser engine: the style
// sheet's <LINK> must not hide the page, pictures and anchors work.
TEST(WindowPreview, TextBrowserShowsPicturesAndFollowsAnchors) {
    if (HtmlPreview::browser_engine()) GTEST_SKIP() << "the preview is Qt WebEngine in this build";
    const auto folder = scratch_folder("preview_text");
    std::filesystem::create_directories(folder / "face");
    QImage cover(4, 4, QImage::Format_RGB32);
    cover.fill(Qt::red);
    ASSERT_TRUE(cover.save(qpath(folder / "face" / "2003_04_mini.png"), "PNG"));
    std::string page =
        "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">\r\n"
        "<H1>Тевралин 1990 - 2005</H1><img src=\"face/2003_04_mini.png\">\r\n"
        "<a href=\"#nomer_2003_04\">-=&gt;&lt;=-</a>\r\n";
    // Three hundred filler paragraphs push the anchor well below the 583 by 542 window, so
    // following it has to scroll.
    for (int i = 0; i < 300; ++i) page += "<p>строка</p>\r\n";
    page += "<A NAME=\"nomer_2003_04\"></A><H3>Номер 2003_04</H3>\r\n";
    write_bytes(folder / "all_content.htm", page);

    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, quiet_stages());
    w.resize(583, 542);
    w.show();
    w.show_page(folder / "all_content.htm");
    auto* text = qobject_cast<QTextBrowser*>(w.html_preview->view());
    ASSERT_TRUE(text);
    // The image source is relative; a valid, non-null resource shows it was resolved against the
    // page's folder and loaded.
    const QVariant image = text->document()->resource(QTextDocument::ImageResource, QUrl("face/2003_04_mini.png"));
    EXPECT_TRUE(image.isValid() && !image.isNull());
    // Emitting the signal stands in for a click on the link; a scroll position above 0 shows the
    // preview moved to the anchor.
    emit text->anchorClicked(QUrl("#nomer_2003_04"));
    EXPECT_GT(w.html_preview->scroll_y(), 0);
}

// The browser engine draws the page with its style sheet and pictures, and
// in a table grid with the covers side by side, as Chromium does.
TEST(WindowPreview, BrowserEngineAppliesTheStyleSheetAndLoadsThePictures) {
    if (!HtmlPreview::browser_engine()) GTEST_SKIP() << kNoEngine;
    const auto folder = scratch_folder("preview_engine");
    std::filesystem::create_directories(folder / "face");
    QImage cover(40, 60, QImage::Format_RGB32);
    cover.fill(Qt::red);
    ASSERT_TRUE(cover.save(qpath(folder / "face" / "1995_05_mini.jpg"), "JPG"));
    // Colours this odd can only come from this style sheet, so finding them in the computed styles
    // proves it was applied.
    write_bytes(folder / "all_content.css",
                "body { background: rgb(1, 2, 3); }\r\ntable.toc td { border: 1px solid rgb(4, 5, 6); }\r\n");
    std::string page =
        "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">\r\n"
        "<table class=\"toc\"><tr><td class=\"toc\">1995 год</td></tr></table>\r\n";
    for (int n = 0; n < 3; ++n)
        page +=
            "<table border=0 align=left><tr align=center><td><a href=\"#nomer_1995_05\">"
            "<img src=\"face/1995_05_mini.jpg\" border=0></a></td></tr></table>\r\n";
    write_bytes(folder / "all_content.htm", page);
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, quiet_stages());
    w.resize(1000, 700);
    w.show();
    const HtmlPreview& p = *w.html_preview;
    EXPECT_EQ(evaluate(p, "getComputedStyle(document.body).backgroundColor").toString(), "rgb(1, 2, 3)");
    EXPECT_EQ(evaluate(p, "getComputedStyle(document.querySelector('td.toc')).borderTopColor").toString(),
              "rgb(4, 5, 6)");
    // A natural width of 40, the cover's own, shows the picture was decoded and not left as a
    // broken placeholder.
    EXPECT_EQ(evaluate(p, "document.images[0].naturalWidth").toInt(), 40);
    // The three covers float side by side: one line, three places.
    EXPECT_EQ(evaluate(p,
                       "Array.from(document.images).map(i => i.getBoundingClientRect().top)"
                       ".every((t, _, a) => t === a[0])")
                  .toBool(),
              true);
    // Three distinct left edges: with the equal tops above, the three covers sit in one row at
    // three places.
    EXPECT_EQ(evaluate(p, "new Set(Array.from(document.images).map(i => i.getBoundingClientRect().left)).size").toInt(),
              3);
}

// The workbook's texts reach the pages as they are: a page never makes the
// preview reach the network, and runs scripts only when it is the search page.
TEST(WindowPreview, BrowserEngineStaysOffTheNetworkAndRunsScriptsOnlyOnTheSearchPage) {
#ifndef OGL_WEBENGINE
    // Without the engine QTcpServer is not included, so the whole body is left out at build time.
    GTEST_SKIP() << kNoEngine;
#else
    // The server listens on a local port and is never answered; at the end it only tells whether
    // anything tried to connect.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const std::string remote = "http://127.0.0.1:" + std::to_string(server.serverPort());
    const auto folder = scratch_folder("preview_network");
    const std::string page =
        "<title>страница</title>\r\n"
        "<script>document.title = 'скрипт';</script>\r\n"
        "<LINK REL=\"stylesheet\" HREF=\"" +
        remote +
        "/style.css\">\r\n"
        "<img src=\"" +
        remote + "/cover.jpg\"><iframe src=\"" + remote + "/\"></iframe>\r\n";
    write_bytes(folder / "all_content.htm", page);
    // Both files hold the same bytes, so only the file name decides whether the script runs.
    write_bytes(folder / "all_search.htm", page);
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, quiet_stages());
    // The page has no visible text: its body holds only a picture and a frame.
    EXPECT_EQ(page_text(*w.html_preview).trimmed(), QString());
    // The title from the markup survives, so the script did not run on all_content.htm.
    EXPECT_EQ(w.html_preview->title(), qs("страница"));
    w.show_page(folder / "all_search.htm");
    page_text(*w.html_preview);
    // On the search page the script ran and replaced the title.
    EXPECT_EQ(w.html_preview->title(), qs("скрипт"));
    w.show_page(folder / "all_content.htm");
    page_text(*w.html_preview);
    EXPECT_EQ(w.html_preview->title(), qs("страница")) << "scripts go off again";
    // All three pages have loaded by now; a connection within 300 ms would mean one of them
    // fetched from the server.
    EXPECT_FALSE(server.waitForNewConnection(300)) << "the preview asked the network";
#endif
}

// A click on a link to an issue's DjVu file opens it in the user's program;
// a click on a link to another page shows that page.
TEST(WindowPreview, BrowserEngineHandsDjvuLinksToTheUsersProgram) {
    if (!HtmlPreview::browser_engine()) GTEST_SKIP() << kNoEngine;
    const auto folder = scratch_folder("preview_links");
    write_bytes(folder / "1995" / "1995_05.djvu", "AT&TFORM");
    write_bytes(folder / "all_authors.htm", "<p>Авторы</p>\r\n");
    write_bytes(folder / "all_content.htm",
                "<a id=\"djvu\" href=\"1995/1995_05.djvu#12\">1995_05</a>\r\n"
                "<a id=\"page\" href=\"all_authors.htm\">Авторы</a>\r\n");
    ScriptedDialogs dialogs;
    TForm1 w(folder, dialogs, quiet_stages());
    page_text(*w.html_preview);
    // A click made by script still goes through the preview's link handling: a .djvu link is
    // External, so it reaches open_externally, which the scripted dialogs record as "external".
    evaluate(*w.html_preview, "document.getElementById('djvu').click()");
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.count("external") > 0; }, 30000));
    ASSERT_EQ(dialogs.count("external"), 1);
    // The fragment "#12" is dropped: the user's program gets the plain local path of the file.
    EXPECT_EQ(dialogs.asked.back().text, qpath(folder / "1995" / "1995_05.djvu"));
    // The preview did not move away from the page the link was on.
    EXPECT_EQ(w.html_preview->source(), QUrl::fromLocalFile(qpath(folder / "all_content.htm")));

    // No program for DjVu: said once, with what to install.
    dialogs.open_externally_works = false;
    evaluate(*w.html_preview, "document.getElementById('djvu').click()");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.errors().empty(); }, 30000));
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], qs("Не удалось открыть файл DjVu"));
    EXPECT_TRUE(dialogs.asked.back().folder.contains("djview4")) << dialogs.asked.back().folder.toStdString();

    // A .htm link is shown in the preview itself; navigation is asynchronous, so the test waits
    // for the source to change before reading the text.
    evaluate(*w.html_preview, "document.getElementById('page').click()");
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.html_preview->source().path().endsWith("all_authors.htm"); }, 30000));
    EXPECT_EQ(page_text(*w.html_preview).trimmed(), qs("Авторы"));
}

}  // namespace
}  // namespace ogl::gui
