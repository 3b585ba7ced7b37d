/*
 * Writes the archive's search in two files. all_search.js holds every article of the contents as a
 * JavaScript array, newest first. all_search.htm is a fixed page whose script filters that array
 * in the browser. Rubric, author and title go through plain_text to drop markup. Every value
 * becomes a UTF-8 string literal through the JsBytes table, built once per run. The data file is
 * written before the page that loads it.
 */
#include "archive/all_search.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/cp1251.h"
#include "common/lines.h"
#include "workbook/layout.h"

namespace ogl {

namespace {

// Whether a text needs plain_text at all: most titles hold no markup, no
// entity and no run of white space, and are taken as they are.
bool is_plain(std::string_view text) {
    if (text.empty()) return true;
    // A space at either end needs the trim that plain_text does.
    if (text.front() == ' ' || text.back() == ' ') return false;
    char before = 0;
    for (const char c : text) {
        // For example, "A  B" or "x&amp;y" is not plain, while "A B" is.
        if (c == '<' || c == '&' || c == '\t' || c == '\r' || c == '\n' || (c == ' ' && before == ' ')) return false;
        before = c;
    }
    return true;
}

// A workbook text as plain text: tags dropped, the common entities decoded,
// runs of white space made one space.
std::string plain_text(const std::string& html) {
    if (is_plain(html)) return html;
    std::string out;
    out.reserve(html.size());
    for (std::size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        // A tag becomes one space, so "a<br>b" gives "a b". A '<' with no '>' after it stays as
        // text.
        if (c == '<') {
            const std::size_t end = html.find('>', i);
            if (end != std::string::npos) {
                i = end;
                out += ' ';
                continue;
            }
        } else if (c == '&') {
            // Only these six entities are decoded. Any other '&' is kept as it stands.
            static const std::pair<const char*, const char*> kEntities[] = {
                {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", " "}, {"&#39;", "'"}};
            bool decoded = false;
            for (const auto& [name, text] : kEntities) {
                if (html.compare(i, std::char_traits<char>::length(name), name) == 0) {
                    out += text;
                    // Minus one because the loop's own ++i passes the entity's last character.
                    i += std::char_traits<char>::length(name) - 1;
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        out += c;
    }
    // White space collapsed and trimmed.
    std::string tidy;
    tidy.reserve(out.size());
    for (const char c : out) {
        const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if (space) {
            if (!tidy.empty() && tidy.back() != ' ') tidy += ' ';
        } else {
            tidy += c;
        }
    }
    if (!tidy.empty() && tidy.back() == ' ') tidy.pop_back();
    return tidy;
}

// Every byte of the code page as it stands in a JavaScript string of UTF-8:
// printable ASCII as itself, '"' and '\\' escaped, control characters and
// what could close the script around it as \\u escapes, the rest in UTF-8.
struct JsBytes {
    // bytes holds at most six used characters, and length says how many.
    struct Entry {
        char bytes[8];
        unsigned char length;
    };
    Entry entry[256];
    JsBytes() {
        for (int b = 0; b < 256; ++b) {
            const auto c = static_cast<unsigned char>(b);
            std::string text;
            // A quote or backslash becomes two characters, such as \" for '"'.
            if (c == '"' || c == '\\') {
                text = std::string("\\") + static_cast<char>(c);
            } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                text = escape;
            } else if (c < 0x80) {
                text = std::string(1, static_cast<char>(c));
            } else {
                const char32_t cp = cp1251::to_unicode(c);
                // A byte the code page leaves unmapped (U+FFFD) is written as '?'.
                cp1251::append_utf8(text, cp == 0xFFFD ? U'?' : cp);
            }
            std::copy(text.begin(), text.end(), entry[b].bytes);
            entry[b].length = static_cast<unsigned char>(text.size());
        }
    }
};

// A Windows-1251 text as a JavaScript string literal of UTF-8, written
// straight into the room made for it (six bytes at most for each byte).
void append_js_string(std::string& out, std::string_view cp1251_text) {
    // The table is built on the first call and reused by every later one.
    static const JsBytes kBytes;
    const std::size_t start = out.size();
    // Six bytes per input byte and two quotes. The eight extra bytes are there because memcpy
    // below always copies a whole eight-byte entry, reaching past the bytes it keeps.
    out.resize(start + cp1251_text.size() * 6 + 2 + 8);
    char* p = out.data() + start;
    *p++ = '"';
    for (const char ch : cp1251_text) {
        const JsBytes::Entry& e = kBytes.entry[static_cast<unsigned char>(ch)];
        std::memcpy(p, e.bytes, sizeof e.bytes);
        p += e.length;
    }
    *p++ = '"';
    // Shrinks the string back to what was written.
    out.resize(static_cast<std::size_t>(p - out.data()));
}

// A workbook text as plain text in a JavaScript string literal; a text that
// is plain already goes in as it stands, with no copy of it.
void append_js_plain(std::string& out, const std::string& html) {
    if (is_plain(html))
        append_js_string(out, html);
    else
        append_js_string(out, plain_text(html));
}

// Digits only: "12" gives 12, while "", "5-6" or a value over 1000000 gives -1.
int number_of(const std::string& text) {
    int n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
        if (n > 1000000) return -1;
    }
    return text.empty() ? -1 : n;
}

}  // namespace

// Each article becomes a seven-value array. The page script reads a[0] through a[6] by position,
// so the order of the values must stay as written.
std::string search_data_script(const std::vector<TMyContent>& rows, layout::IssueFiles files) {
    struct Article {
        const TMyContent* row;
        std::string file_key;
    };
    // Newest first; within an issue, by page; rows of one page in the
    // sheet's order.
    struct Key {
        int year, number, page;
        std::uint32_t index;
        bool operator<(const Key& o) const {
            // A year or number that number_of reads as -1 sorts after all others. A page read as
            // -1 sorts first within its issue.
            if (year != o.year) return year > o.year;
            if (number != o.number) return number > o.number;
            if (page != o.page) return page < o.page;
            return index < o.index;
        }
    };
    std::vector<Article> found;
    std::vector<Key> keys;
    found.reserve(rows.size());
    keys.reserve(rows.size());
    // Row 0 of the contents is skipped.
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const TMyContent& row = rows[r];
        // A row missing year, number or page cannot be linked and is left out.
        if (row.year.empty() || row.number.empty() || row.page.empty()) continue;
        std::string file_key = layout::file_key(layout::issue_key(row.year, row.number));
        // The key comes from the workbook: one that could leave the folder is
        // never made into a link.
        if (!layout::is_safe_key(file_key)) continue;
        keys.push_back({number_of(row.year), number_of(row.number), number_of(row.page),
                        static_cast<std::uint32_t>(found.size())});
        found.push_back({&row, std::move(file_key)});
    }
    // The index makes every key distinct, so this sort gives the same order as a stable one.
    std::sort(keys.begin(), keys.end());
    std::vector<const Article*> articles;
    articles.reserve(keys.size());
    // found no longer grows here, so pointers into it stay valid.
    for (const Key& k : keys) articles.push_back(&found[k.index]);

    std::string out;
    out.reserve(articles.size() * 160 + 128);
    out += "// The articles of the archive for all_search.htm: year, issue, page, rubric, authors, title, link.\r\n";
    // Each entry ends with a comma, including the last, which a JavaScript array literal accepts.
    out += "var OGL_ARCHIVE = {articles: [\r\n";
    for (const Article* a : articles) {
        const TMyContent& row = *a->row;
        // The link is year, then '/', then file key, then issue_page_link, then the page text as
        // written in the sheet.
        std::string href = row.year;
        href += '/';
        href += a->file_key;
        href += layout::issue_page_link(files);
        href += row.page;
        out += '[';
        append_js_string(out, row.year);
        out += ',';
        append_js_string(out, layout::number_label(row.year, row.number));
        out += ',';
        append_js_string(out, row.page);
        out += ',';
        // Only rubric, authors and title go through plain_text. Year, number label, page and link
        // are quoted as they are.
        append_js_plain(out, row.rubric);
        out += ',';
        append_js_plain(out, row.author);
        out += ',';
        append_js_plain(out, row.title);
        out += ',';
        append_js_string(out, href);
        out += "],\r\n";
    }
    out += "]};\r\n";
    return out;
}

// The page holds no data of its own. It loads all_search.js, and with no such file the article
// list is empty.
std::string search_page() {
    LineList page;
    // The script folds text to lower case with ё read as е, and indexes each article once as its
    // words, each after a space. A query word matches when the index holds a space and that word,
    // so "sea" finds "seaside" but not "undersea". All query words must match, and the year bounds
    // are inclusive. Results show 200 at a time, through textContent so no text is read as markup.
    // The query is kept in the address and run again on load.
    for (const char* line : {
             "<!DOCTYPE html>",
             "<html lang=\"ru\">",
             "<head>",
             "<meta charset=\"utf-8\">",
             "<title>Тевралин: поиск по архиву</title>",
             "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">",
             "<style>",
             "#ogl-form { margin: 1em 0; }",
             "#ogl-results { border-collapse: collapse; }",
             "#ogl-results th { text-align: left; border-bottom: 1px solid #888; padding: 2px 8px 2px 0; }",
             "#ogl-results td { vertical-align: top; padding: 2px 8px 2px 0; }",
             "</style>",
             "<script src=\"all_search.js\"></script>",
             "</head>",
             "<body>",
             "<h1>Поиск по архиву</h1>",
             "<form id=\"ogl-form\">",
             "<input id=\"q\" name=\"q\" type=\"search\" size=\"50\" autofocus",
             " placeholder=\"слова из названия, имени автора или рубрики\">",
             "годы с <input id=\"from\" name=\"from\" type=\"number\" min=\"1900\" max=\"2100\" style=\"width: 5em\">",
             "по <input id=\"to\" name=\"to\" type=\"number\" min=\"1900\" max=\"2100\" style=\"width: 5em\">",
             "<button type=\"submit\">Найти</button>",
             "</form>",
             "<p id=\"ogl-count\"></p>",
             "<table id=\"ogl-results\"><thead><tr><th>Год</th><th>Номер</th><th>Стр.</th><th>Рубрика</th>"
             "<th>Авторы</th><th>Название</th></tr></thead><tbody></tbody></table>",
             "<p><button id=\"ogl-more\" type=\"button\" hidden>Показать ещё</button></p>",
             "<script>",
             "(function () {",
             "  'use strict';",
             "  var articles = (window.OGL_ARCHIVE && window.OGL_ARCHIVE.articles) || [];",
             "  // Rows shown at a time: the query itself takes milliseconds, showing a",
             "  // thousand rows a tenth of a second.",
             "  var SHOWN = 200;",
             "  var found = [], shown = 0;",
             "  var separator = /[^\\p{L}\\p{N}]+/u;",
             "  function fold(text) { return text.toLowerCase().replace(/\\u0451/g, '\\u0435'); }",
             "  function words(text) { return fold(text).split(separator).filter(function (w) { return w; }); }",
             "  // The words of every article's rubric, authors and title, found once,",
             "  // each after a space: a word begins with the query's word where the",
             "  // text holds a space and that word.",
             "  var index = articles.map(function (a) { return ' ' + words(a[3] + ' ' + a[4] + ' ' + a[5]).join(' '); "
             "});",
             "  var form = document.getElementById('ogl-form');",
             "  var body = document.querySelector('#ogl-results tbody');",
             "  var count = document.getElementById('ogl-count');",
             "  var more = document.getElementById('ogl-more');",
             "  function year(field) { var n = parseInt(document.getElementById(field).value, 10); "
             "return isNaN(n) ? null : n; }",
             "  function cell(row, text) { var td = document.createElement('td'); td.textContent = text; "
             "row.appendChild(td); return td; }",
             "  function show() {",
             "    var rows = document.createDocumentFragment();",
             "    var end = Math.min(found.length, shown + SHOWN);",
             "    for (; shown < end; ++shown) {",
             "      var a = found[shown], tr = document.createElement('tr');",
             "      tr.className = 'ogl-hit';",
             "      cell(tr, a[0]); cell(tr, a[1]); cell(tr, a[2]); cell(tr, a[3]); cell(tr, a[4]);",
             "      var link = document.createElement('a');",
             "      link.href = a[6];",
             "      link.textContent = a[5] || '(без названия)';",
             "      cell(tr, '').appendChild(link);",
             "      rows.appendChild(tr);",
             "    }",
             "    body.appendChild(rows);",
             "    count.textContent = 'Найдено статей: ' + found.length +",
             "        (shown < found.length ? ', показаны первые ' + shown : '');",
             "    more.hidden = shown >= found.length;",
             "  }",
             "  function search() {",
             "    var query = words(document.getElementById('q').value).map(function (w) { return ' ' + w; });",
             "    var from = year('from'), to = year('to');",
             "    body.textContent = '';",
             "    found = [];",
             "    shown = 0;",
             "    if (!query.length && from === null && to === null) { count.textContent = ''; more.hidden = true; "
             "return; }",
             "    for (var i = 0; i < articles.length; ++i) {",
             "      var y = parseInt(articles[i][0], 10);",
             "      if ((from !== null && y < from) || (to !== null && y > to)) continue;",
             "      var own = index[i], all = true;",
             "      for (var q = 0; q < query.length && all; ++q) all = own.indexOf(query[q]) !== -1;",
             "      if (all) found.push(articles[i]);",
             "    }",
             "    show();",
             "  }",
             "  more.addEventListener('click', show);",
             "  form.addEventListener('submit', function (event) {",
             "    event.preventDefault();",
             "    var params = new URLSearchParams();",
             "    ['q', 'from', 'to'].forEach(function (f) { var v = document.getElementById(f).value; "
             "if (v) params.set(f, v); });",
             "    try { history.replaceState(null, '', '?' + params.toString()); } catch (e) {}",
             "    search();",
             "  });",
             "  var given = new URLSearchParams(location.search);",
             "  ['q', 'from', 'to'].forEach(function (f) { if (given.has(f)) document.getElementById(f).value = "
             "given.get(f); });",
             "  search();",
             "})();",
             "</script>",
             "</body>",
             "</html>",
         })
        page.add(line);
    // The whole page text is converted from the code page to UTF-8, matching its meta charset.
    return cp1251::to_utf8(page.text());
}

void All_Search_Create(Session& session, IssueVolumes& volumes) {
    // The data file goes first, then the page that reads it. Each is written through
    // write_file_atomic.
    write_file_atomic(session.file("all_search.js"),
                      search_data_script(volumes.contents(session), session.issue_files));
    write_file_atomic(session.file("all_search.htm"), search_page());
}

void All_Search_Create(Session& session) {
    // A fresh IssueVolumes, so the contents are read for this step alone.
    IssueVolumes volumes;
    All_Search_Create(session, volumes);
}

}  // namespace ogl
