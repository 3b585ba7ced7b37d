// The PDF edition: outlines put into generated issue PDFs and read back, a
// second run, a damaged file; the pages linking PDF files; the pages printed
// with relative links and the archive outline (when Chromium is there); the
// search page answering a query in headless Chromium.
#include <gtest/gtest.h>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

#include "archive/all_search.h"
#include "archive/fixture.h"
#include "archive/global_content.h"
#include "common/cp1251.h"
#include "common/lines.h"
#include "publish/djvu_fixture.h"
#include "publish/links.h"
#include "publish/pdf.h"
#include "publish/publish.h"
#include "publish/tools.h"

namespace ogl {
namespace {

namespace fs = std::filesystem;
using publish::Outline;
using publish::OutlineItem;

OutlineItem E(const char* title, const char* url, std::vector<OutlineItem> children = {}) {
    return OutlineItem{cp1251::to_utf8(title), url, std::move(children)};
}

// A PDF of `pages` empty pages, made with the library itself; `adjust` (when
// given) changes the document before it is written.
void make_pdf(const fs::path& out, int pages, const std::function<void(QPDF&)>& adjust = {}) {
    QPDF pdf;
    pdf.emptyPDF();
    for (int i = 0; i < pages; ++i) {
        QPDFObjectHandle page = pdf.makeIndirectObject(
            QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 300] /Resources << >> >>"));
        QPDFPageDocumentHelper(pdf).addPage(page, false);
    }
    if (adjust) adjust(pdf);
    QPDFWriter writer(pdf, out.c_str());
    writer.setStaticID(true);
    writer.write();
}

using Archive = test::PublishArchive;

// The pages of the small archive for two of its issues, as build makes them.
void build_pages(Archive& a, layout::IssueFiles files = layout::IssueFiles::Djvu) {
    a.session.content_book = test::small_archive();
    for (const char* key : {"1992_05", "2003_04"}) a.session.issue_list.add(key);
    a.session.issue_files = files;
    Global_Content_Create(a.session);
}

// publish --pdf --no-issues
PublishOptions pdf_pages_only() {
    PublishOptions options;
    options.issues = false;
    options.pdf = true;
    return options;
}

// Every character of a title survives: PDF text strings hold Unicode.
TEST(PdfEdition, IssueOutlinesAreTheirBookmarksFilesAndASecondRunChangesNothing) {
    Archive a;
    for (const char* key : {"1992_05", "1995_02", "1995_03", "1995_04"}) a.session.issue_list.add(key);
    fs::create_directories(a.file("1992"));
    fs::create_directories(a.file("1995"));
    make_pdf(a.file("1992/1992_05_06.pdf"), 20);
    make_pdf(a.file("1995/1995_02.pdf"), 3);
    write_file_atomic(a.file("1995/1995_03.pdf"), "%PDF-1.4\nnot really a PDF\n");
    // 1995_04 has no PDF at all.
    write_file_atomic(a.file("bookmarks/1992_05_06.htm"),
                      "<ul>\r\n<li><a href=\"#\">Наука &amp; жизнь</a></li>\r\n<ul>\r\n"
                      "<li><a href=\"#5\"><font color=blue>Физика</font> — «Свет»</a></li>\r\n"
                      "<li><a href=\"#18\">Смех</a></li>\r\n</ul>\r\n<li><a href=\"#99\">За пределами</a></li>\r\n"
                      "</ul>\r\n");
    write_file_atomic(a.file("bookmarks/1995_02.htm"), "<ul>\r\n<li><a href=\"#2\">Одна</a></li>\r\n</ul>\r\n");
    write_file_atomic(a.file("bookmarks/1995_03.htm"), "<ul>\r\n<li><a href=\"#1\">Другая</a></li>\r\n</ul>\r\n");
    write_file_atomic(a.file("bookmarks/1995_04.htm"), "<ul>\r\n<li><a href=\"#1\">Третья</a></li>\r\n</ul>\r\n");
    ::chmod(a.file("1995/1995_02.pdf").c_str(), 0640);

    PublishOptions pdf_only;
    pdf_only.pages = false;
    pdf_only.pdf = true;
    Publish_DjVu(a.session, pdf_only);

    const Outline expected = {
        E("Наука & жизнь", "#", {E("Физика — «Свет»", "#5"), E("Смех", "#18")}),
        // A page the file lacks gets no destination.
        E("За пределами", "#"),
    };
    EXPECT_EQ(publish::pdf_outline(a.file("1992/1992_05_06.pdf")), expected);
    EXPECT_EQ(publish::pdf_outline(a.file("1995/1995_02.pdf")), (Outline{E("Одна", "#2")}));
    struct stat st {};
    ::stat(a.file("1995/1995_02.pdf").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // The damaged and the missing file: one entry each, the run goes on.
    const auto lines = a.session.errors.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("1995, №03"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("Файл PDF повреждён или не читается"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Нет файла PDF номера"), std::string::npos) << lines[1];
    EXPECT_EQ(test::read_all(a.file("1995/1995_03.pdf")), "%PDF-1.4\nnot really a PDF\n");

    // The same input gives the same bytes, and a file that carries its
    // outline already is not written again.
    const std::string first = test::read_all(a.file("1992/1992_05_06.pdf"));
    const auto written = fs::last_write_time(a.file("1992/1992_05_06.pdf"));
    fs::last_write_time(a.file("1992/1992_05_06.pdf"), written - std::chrono::hours(1));
    a.session.errors.clear();
    Publish_DjVu(a.session, pdf_only);
    EXPECT_EQ(test::read_all(a.file("1992/1992_05_06.pdf")), first);
    EXPECT_EQ(fs::last_write_time(a.file("1992/1992_05_06.pdf")), written - std::chrono::hours(1));
    EXPECT_EQ(publish::pdf_with_outline(a.file("1992/1992_05_06.pdf"), expected), first);
}

// build --links pdf: every link to an issue file leads to its PDF; the
// archive outline names the PDF pages and the search page.
TEST(PdfEdition, PagesLinkThePdfFilesOfTheIssues) {
    Archive a;
    build_pages(a, layout::IssueFiles::Pdf);
    for (const char* page : {"all_content.htm", "all_authors.htm", "all_rubriks.htm", "all_bookmarks.htm"}) {
        SCOPED_TRACE(page);
        const std::string html = test::read_all(a.file(page));
        EXPECT_EQ(html.find(".djvu"), std::string::npos);
        EXPECT_NE(html.find("1992/1992_05_06.pdf"), std::string::npos);
    }
    EXPECT_NE(test::read_all(a.file("all_content.htm")).find("\"1992/1992_05_06.pdf#page=5\""), std::string::npos);
    EXPECT_NE(test::read_all(a.file("all_authors.htm")).find("\"2003/2003_04.pdf#page=3\""), std::string::npos);
    const std::string outline = test::read_all(a.file("all_bookmarks.htm"));
    EXPECT_NE(outline.find("<li><a href=\"all_content.pdf\">"), std::string::npos);
    EXPECT_NE(outline.find("<li><a href=\"all_search.htm\">Сквозной поиск</a></li>"), std::string::npos);
}

// The browser gives a page without a title of its own the name of the copy it
// printed as its title, and asks viewers to show it; its headless shell does
// neither. The edition's page leaves such a title out, and nothing else.
TEST(PdfEdition, APrintedCopysNameIsNoTitle) {
    test::TempFolder dir;
    struct Case {
        const char* name;   // of the printed file
        const char* title;  // in its information dictionary ("" none)
        const char* prefs;  // its viewer preferences ("" none)
        bool title_kept;
        const char* prefs_left;  // the preferences' keys left, "" none at all
    };
    const Case cases[] = {
        {"all_authors", ".all_authors.print.htm", "<< /DisplayDocTitle true /Type /ViewerPreferences >>", false, ""},
        {"all_authors", ".all_authors.print.htm", "<< /DisplayDocTitle true /HideToolbar true >>", false,
         "/HideToolbar"},
        {"all_authors", "Авторский указатель", "<< /DisplayDocTitle true /Type /ViewerPreferences >>", true,
         "/DisplayDocTitle /Type"},
        {"all_rubriks", ".all_authors.print.htm", "", true, ""},
        {"all_content", "", "", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.title);
        const fs::path printed = dir.path() / (std::string(c.name) + ".pdf");
        make_pdf(printed, 1, [&](QPDF& pdf) {
            QPDFObjectHandle info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
            if (*c.title) info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(cp1251::to_utf8(c.title)));
            pdf.getTrailer().replaceKey("/Info", info);
            if (*c.prefs) pdf.getRoot().replaceKey("/ViewerPreferences", QPDFObjectHandle::parse(c.prefs));
        });
        const std::string bytes = publish::edition_page(printed, dir.path(), nullptr);
        QPDF page;
        page.processMemoryFile("page", bytes.data(), bytes.size());
        QPDFObjectHandle info = page.getTrailer().getKey("/Info");
        EXPECT_EQ(info.hasKey("/Title"), c.title_kept);
        if (c.title_kept) {
            EXPECT_EQ(info.getKey("/Title").getUTF8Value(), cp1251::to_utf8(c.title));
        }
        QPDFObjectHandle prefs = page.getRoot().getKey("/ViewerPreferences");
        std::string left;
        if (prefs.isDictionary())
            for (const std::string& key : prefs.getKeys()) left += (left.empty() ? "" : " ") + key;
        EXPECT_EQ(left, c.prefs_left);
    }
}

// publish --pdf prints the three pages with relative links and the outline.
TEST(PdfEdition, ThePagesBecomePdfWithRelativeLinksAndTheArchiveOutline) {
    if (test::no_printer()) GTEST_SKIP() << "Chromium is not installed: apt-get install chromium-headless-shell";
    Archive a;
    build_pages(a, layout::IssueFiles::Pdf);
    a.session.errors.clear();
    Publish_DjVu(a.session, pdf_pages_only());
    EXPECT_TRUE(a.session.errors.lines().empty()) << cp1251::to_utf8(a.session.errors.lines().front());

    for (const char* name : {"all_content.pdf", "all_authors.pdf", "all_rubriks.pdf"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::is_regular_file(a.file(name)));
        EXPECT_TRUE(publish::is_edition_page(a.file(name)));
        const Outline o = publish::pdf_outline(a.file(name));
        ASSERT_EQ(o.size(), 5u);
        EXPECT_EQ(o[0], E("Сквозное оглавление", "all_content.pdf"));
        EXPECT_EQ(o[3].children[2005 - 1992].children[4], E("1992 №05-06", "1992/1992_05_06.pdf"));
        EXPECT_EQ(o[4], E("Сквозной поиск", "all_search.htm"));
        for (const std::string& link : publish::pdf_links(a.file(name)))
            EXPECT_EQ(link.find("file:"), std::string::npos) << link;
        // The pages have no title of their own: a viewer shows the file's name.
        QPDF pdf;
        pdf.processFile(a.file(name).c_str());
        EXPECT_FALSE(pdf.getTrailer().getKey("/Info").hasKey("/Title"));
    }
    std::set<std::string> targets;
    for (const std::string& link : publish::pdf_links(a.file("all_content.pdf")))
        targets.insert(link.substr(link.find('\t') + 1));
    EXPECT_TRUE(targets.count("1992/1992_05_06.pdf#page=5")) << ::testing::PrintToString(targets);
    EXPECT_TRUE(targets.count("2003/2003_04.pdf#page=3")) << ::testing::PrintToString(targets);
    // Nothing of the printing is left in the folder.
    for (const auto& e : fs::directory_iterator(a.dir.path()))
        if (e.path().filename() != ".oglavlenie") {
            EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
        }
}

// The browser's headless shell prints when it is installed, the browser
// itself when not: both break the lines and pages of a long page alike.
TEST(PdfEdition, TheHeadlessShellPrintsAsTheBrowserDoes) {
    const fs::path shell = publish::find_tool("chromium-headless-shell"), browser = publish::find_tool("chromium");
    const fs::path pdftotext = publish::find_tool("pdftotext");
    if (shell.empty() || browser.empty() || pdftotext.empty())
        GTEST_SKIP() << "needs both browsers and pdftotext: apt-get install chromium chromium-headless-shell "
                        "poppler-utils";
    // A page of many lines of different lengths: a line that only just fits
    // in one breaks elsewhere in the other when their text widths differ.
    const char* words[] = {"Луна", "океана", "как",     "новые", "робот",     "цивилизаций", "Мире",   "огород",
                           "чая",  "звёзд",  "история", "Лазер", "вырастить", "урожай",      "климат", "АЛЕКСАНДРИН"};
    std::string page = "<h1>Проба</h1>\r\n<ul>\r\n";
    unsigned seed = 7;
    for (int item = 0; item < 400; ++item) {
        page += "<li><a href=\"#x\">";
        const int count = 6 + item % 9;
        for (int w = 0; w < count; ++w) {
            seed = seed * 1103515245u + 12345u;
            page += std::string(w ? " " : "") + cp1251::from_utf8(words[(seed >> 16) % 16]);
        }
        page += "</a>\r\n";
    }
    page += "</ul>\r\n";

    std::string texts[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "headless shell" : "browser");
        Archive a;
        build_pages(a);
        a.session.errors.clear();
        test::write_file(a.file("all_rubriks.htm"), page);
        // The second time the browser itself answers to the shell's name.
        test::TempFolder bin;
        const fs::path used = bin.path() / "used";
        test::write_file(bin.path() / "chromium-headless-shell",
                         "#!/bin/sh\ntouch '" + used.string() + "'\nexec '" + browser.string() + "' \"$@\"\n");
        fs::permissions(bin.path() / "chromium-headless-shell", fs::perms::owner_all);
        std::optional<test::PathGuard> path;
        if (run == 1) path.emplace(bin.path().string() + ":" + std::getenv("PATH"));
        Publish_DjVu(a.session, pdf_pages_only());
        EXPECT_TRUE(a.session.errors.lines().empty()) << cp1251::to_utf8(a.session.errors.lines().front());
        EXPECT_EQ(fs::exists(used), run == 1);
        const auto text = publish::run_tool({pdftotext.string(), a.file("all_rubriks.pdf").string(), "-"});
        ASSERT_TRUE(text.ok());
        texts[run] = text.out;
    }
    EXPECT_NE(texts[0].find(cp1251::to_utf8("Проба")), std::string::npos);
    EXPECT_EQ(std::count(texts[0].begin(), texts[0].end(), '\f'), std::count(texts[1].begin(), texts[1].end(), '\f'))
        << "the page counts differ";
    EXPECT_TRUE(texts[0] == texts[1]) << "the lines are broken differently";
}

// A title that holds markup reaches the pages as it is, but printing them
// runs no script and fetches nothing from outside.
TEST(PdfEdition, PrintingRunsNoScriptOfATitle) {
    if (test::no_printer()) GTEST_SKIP() << "Chromium is not installed: apt-get install chromium-headless-shell";
    Archive a;
    build_pages(a);
    // The script would write its mark into the page if it ran.
    std::string page = test::read_all(a.file("all_rubriks.htm"));
    page += "<script>document.write('SCRIPT' + 'RAN')</script><img src=\"http://192.0.2.1/x.png\">\r\n";
    write_file_atomic(a.file("all_rubriks.htm"), page);
    Publish_DjVu(a.session, pdf_pages_only());
    ASSERT_TRUE(fs::is_regular_file(a.file("all_rubriks.pdf")));
    const fs::path pdftotext = publish::find_tool("pdftotext");
    if (pdftotext.empty()) GTEST_SKIP() << "pdftotext is not installed: apt-get install poppler-utils";
    const auto text = publish::run_tool({pdftotext.string(), a.file("all_rubriks.pdf").string(), "-"});
    ASSERT_TRUE(text.ok());
    EXPECT_NE(text.out.find(cp1251::to_utf8("Наука")), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("SCRIPTRAN"), std::string::npos);
}

// The browser lays the printed copy of a page out for print only: what the
// page's style sheet draws is printed all the same, a picture it fetches and
// the rules it keeps for print.
TEST(PdfEdition, PrintedPagesShowWhatTheirStyleSheetDraws) {
    if (test::no_printer()) GTEST_SKIP() << "Chromium is not installed: apt-get install chromium-headless-shell";
    const fs::path pdftoppm = publish::find_tool("pdftoppm");
    if (pdftoppm.empty()) GTEST_SKIP() << "pdftoppm is not installed: apt-get install poppler-utils";
    Archive a;
    build_pages(a);
    a.session.errors.clear();
    test::write_file(a.file("mark.svg"),
                     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\">"
                     "<rect width=\"40\" height=\"40\" fill=\"#ff0000\"/></svg>");
    test::write_file(a.file("all_content.css"),
                     "h1 { background: url(mark.svg); height: 150px; }\r\n"
                     "@media print { h2 { background: #00ff00; } }\r\n");
    Publish_DjVu(a.session, pdf_pages_only());
    EXPECT_TRUE(a.session.errors.lines().empty()) << cp1251::to_utf8(a.session.errors.lines().front());

    test::TempFolder out;
    const fs::path root = out.path() / "page";
    ASSERT_TRUE(publish::run_tool({pdftoppm.string(), "-r", "20", "-f", "1", "-l", "1", "-singlefile",
                                   a.file("all_authors.pdf").string(), root.string()})
                    .ok());
    // A binary PPM: "P6", width, height, 255, then the pixels.
    const std::string ppm = test::read_all(root.string() + ".ppm");
    std::size_t at = 0;
    for (int fields = 0; fields < 4; ++fields) {
        at = ppm.find_first_of(" \n", at);
        ASSERT_NE(at, std::string::npos);
        ++at;
    }
    int red = 0, green = 0;
    for (std::size_t i = at; i + 2 < ppm.size(); i += 3) {
        const auto r = static_cast<unsigned char>(ppm[i]), g = static_cast<unsigned char>(ppm[i + 1]),
                   b = static_cast<unsigned char>(ppm[i + 2]);
        red += r > 200 && g < 60 && b < 60;
        green += g > 200 && r < 60 && b < 60;
    }
    EXPECT_GT(red, 100) << "the picture of the style sheet is missing";
    EXPECT_GT(green, 10) << "the print rules of the style sheet are missing";
}

// The search data: newest first, markup dropped, links in the build's edition.
TEST(SearchPage, DataHoldsEveryArticleNewestFirstWithoutMarkup) {
    std::vector<TMyContent> rows(1);
    auto row = [&](const char* rubric, const char* author, const char* title, const char* page, const char* number,
                   const char* year) {
        TMyContent r;
        r.rubric = rubric, r.author = author, r.title = title, r.page = page, r.number = number, r.year = year;
        rows.push_back(r);
    };
    row("Наука", "А. ИВАНОВ", "<b>Свет</b> &amp; тень", "12", "05", "1992");
    row("Юмор", "Б. ПЕТРОВ", "Смех \"до\" слёз", "3", "04", "2003");
    row("Юмор", "", "Без страницы", "", "04", "2003");
    row("Юмор", "", "Ключ ../x", "7", "../x", "2003");
    const std::string djvu = search_data_script(rows, layout::IssueFiles::Djvu);
    const std::string pdf = search_data_script(rows, layout::IssueFiles::Pdf);
    const std::string first =
        cp1251::to_utf8("[\"2003\",\"04\",\"3\",\"Юмор\",\"Б. ПЕТРОВ\",\"Смех \\\"до\\\" слёз\",");
    EXPECT_NE(djvu.find(first + "\"2003/2003_04.djvu#3\"]"), std::string::npos) << djvu;
    EXPECT_NE(pdf.find(first + "\"2003/2003_04.pdf#page=3\"]"), std::string::npos) << pdf;
    EXPECT_LT(djvu.find("2003_04"), djvu.find("1992_05_06"));
    EXPECT_NE(djvu.find(cp1251::to_utf8("\"Свет \\u0026 тень\"")), std::string::npos) << djvu;
    EXPECT_EQ(djvu.find(cp1251::to_utf8("Без страницы")), std::string::npos);
    EXPECT_EQ(djvu.find("../x"), std::string::npos);
}

std::string dump_dom(const std::string& url) {
    const fs::path chromium = publish::find_tool("chromium");
    test::TempFolder profile;
    const auto r =
        publish::run_tool({chromium.string(), "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                           "--disable-background-networking", "--disable-component-update", "--disable-sync",
                           "--user-data-dir=" + profile.path().string(), "--dump-dom", url},
                          std::chrono::seconds(120));
    return r.out;
}

// The rows of the results table: the texts of their cells and the link.
std::vector<std::string> hits(const std::string& dom) {
    std::vector<std::string> out;
    for (std::size_t at = 0; (at = dom.find("<tr class=\"ogl-hit\">", at)) != std::string::npos; ++at) {
        const std::size_t end = dom.find("</tr>", at);
        std::string row = dom.substr(at, end - at), text;
        bool in_tag = false;
        for (const char c : row) {
            if (c == '<')
                in_tag = true, text += '|';
            else if (c == '>')
                in_tag = false;
            else if (!in_tag)
                text += c;
        }
        const std::size_t href = row.find("href=\"");
        text += '@';
        text += row.substr(href + 6, row.find('"', href + 6) - href - 6);
        std::string tidy;
        for (const char c : text)
            if (c != '|' || (tidy.empty() || tidy.back() != '|')) tidy += c;
        out.push_back(tidy);
    }
    return out;
}

TEST(SearchPage, AQueryInTheUrlListsExactlyTheMatchingArticles) {
    if (publish::find_tool("chromium").empty()) GTEST_SKIP() << "Chromium is not installed: apt-get install chromium";
    Archive a;
    auto book = std::make_shared<sheet::Book>();
    test::add_rows(*book, "Содержание",
                   {
                       {"Рубрика", "Автор", "Название", "Стр", "Связь", "Номер", "Год"},
                       {"Наука | Физика", "А. ИВАНОВ", "Свет и тень", "5", {}, "05", "1992"},
                       {"Юмор", "Б. ПЕТРОВ", "Смех до слёз", "9", {}, "05", "1992"},
                       {"Наука", "В. СВЕТЛОВ", "Ёлка <i>светится</i>", "3", {}, "04", "2003"},
                       {"Светская хроника", "Г. ДУБОВ", "Приём", "7", {}, "01", "1995"},
                       {"Быт", "Д. ЕЛКИН", "Рассвет", "2", {}, "02", "1995"},
                   });
    a.session.content_book = book;
    All_Search_Create(a.session);
    const std::string page = publish::file_url(a.file("all_search.htm"));

    // "свет" begins a word of a title, an author and a rubric; "Рассвет" holds
    // it only inside a word.
    EXPECT_EQ(hits(dump_dom(page + "?q=%D0%A1%D0%92%D0%95%D0%A2")),
              (std::vector<std::string>{
                  cp1251::to_utf8("|2003|04|3|Наука|В. СВЕТЛОВ|Ёлка светится|@2003/2003_04.djvu#3"),
                  cp1251::to_utf8("|1995|01|7|Светская хроника|Г. ДУБОВ|Приём|@1995/1995_01.djvu#7"),
                  cp1251::to_utf8("|1992|05-06|5|Наука | Физика|А. ИВАНОВ|Свет и тень|@1992/1992_05_06.djvu#5"),
              }));
    // Every word must match; ё and е are one letter; years narrow it down.
    EXPECT_EQ(hits(dump_dom(page + "?q=%D0%B5%D0%BB%D0%BA%D0%B0+%D0%BD%D0%B0%D1%83%D0%BA")).size(), 1u);
    EXPECT_EQ(hits(dump_dom(page + "?q=%D1%81%D0%B2%D0%B5%D1%82&from=1993&to=2000")).size(), 1u);
    // A title's markup is shown as text, never run: the page escapes its data.
    EXPECT_EQ(dump_dom(page + "?q=%D1%91%D0%BB%D0%BA%D0%B0").find("<i>"), std::string::npos);
}

}  // namespace
}  // namespace ogl
