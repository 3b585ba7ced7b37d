/*
 * Builds the printable author index page from four sheets. load reads them into Tables, whose
 * vectors leave element 0 unused, so counts are size() - 1 and loops start at 1. assign_columns
 * then gives each triplet a navigation cell and fills the labels. Those labels feed the navigation
 * table in head, the name sections and the per-author article lists. The three line lists are
 * joined into one page in that order.
 */
#include "archive/all_authors.h"

#include <array>

#include "archive/name_grid.h"
#include "archive/page_parts.h"
#include "archive/sheet_tables.h"
#include "common/format.h"
#include "common/lines.h"
#include "index/index_records.h"
#include "workbook/layout.h"

namespace ogl {

namespace {

using archive::check_row;
using archive::int_cell;
using archive::load_sheet;

using archive::kEmptyCell;
using archive::kTableStart;
// Letter codes are Windows-1251 bytes. The 32 capitals run from 192 to 223, which is exactly the
// span LabelTable indexes.
constexpr unsigned char kFirstLetter = 192;  // "А"
constexpr unsigned char kLastLetter = 223;   // "Я"
constexpr unsigned char kOtherLetter = 218;  // "Ъ" collects every other initial

// contents points either at own_contents or at rows held elsewhere, so a loaded Tables must not be
// copied while contents points into it.
struct Tables {
    std::vector<TMyContent> own_contents;
    const std::vector<TMyContent>* contents = nullptr;
    std::vector<int> authors;  // "Авторы": the row of "Содержание" of each row
    std::vector<authors_element> summary;
    std::vector<triplets_element> triplets;
};

void load(Session& session, IssueVolumes* shared, const std::vector<wb::Worksheet*>& sheets, Tables& t) {
    Ui& ui = *session.ui;
    // Keeps the address of the vector that contents_rows returns, which may be own_contents of
    // this same Tables.
    t.contents = &archive::contents_rows(session, *sheets[0], shared, t.own_contents);
    t.authors = archive::load_index_sheet(ui, *sheets[1], layout::kAuthors);
    t.summary = archive::load_summary_sheet(ui, *sheets[2], layout::kAuthorsSummary, &authors_element::author,
                                            [](const wb::Block& b, int r, authors_element& e) {
                                                e.triplet = b.text(r, 4);
                                                e.surname = b.text(r, 5);
                                            });
    t.triplets =
        archive::load_summary_sheet(ui, *sheets[3], layout::kTriplets, &triplets_element::triplet,
                                    [](const wb::Block& b, int r, triplets_element& e) {
                                        e.letter = b.text(r, 4);
                                        // An empty letter is refused before letter[0] is read,
                                        // which letter_code relies on later.
                                        if (e.letter.empty())
                                            throw archive::DataError(Format("строка %d: пустая буква триплета", {r}));
                                        const unsigned char code = static_cast<unsigned char>(e.letter[0]);
                                        // Latin letters, digits, "Ё", small letters and the like all go
                                        // under "Ъ".
                                        if (code < kFirstLetter || code > kLastLetter)
                                            e.letter = std::string(1, static_cast<char>(kOtherLetter));
                                    });
}

// Valid only after load, which guarantees a non-empty letter in 192..223.
unsigned char letter_code(const triplets_element& t) { return static_cast<unsigned char>(t.letter[0]); }

// Nearest whole number to n * k / 7 (never halfway: the denominator is 7).
int nearest_seventh(int n, int k) { return (2 * n * k + 7) / 14; }

// Labels of the navigation cells: for each letter code 192..223, string 0
// the presence mark and strings 1..7 the cells' labels.
using LabelTable = std::array<std::array<std::string, 8>, 32>;

// code must be in 192..223 and column in 0..7. load maps every other initial to 218 to keep code
// in range.
std::string& label_of(LabelTable& labels, unsigned char code, int column) {
    return labels[static_cast<std::size_t>(code - kFirstLetter)][static_cast<std::size_t>(column)];
}

// Walks the triplets in runs of consecutive equal letters. A run of up to seven gets one cell per
// triplet. A longer run is cut into seven slices at nearest_seventh boundaries, each holding at
// least one triplet. For example, n = 10 gives boundaries 0,1,3,4,6,7,9,10, so the cells hold
// 1,2,1,2,1,2,1 triplets. A cell with several triplets is labelled "first - last".
void assign_columns(std::vector<triplets_element>& triplets, LabelTable& labels) {
    const int count = static_cast<int>(triplets.size()) - 1;
    int f = 1;
    while (f <= count) {
        int l = f;
        while (l + 1 <= count &&
               triplets[static_cast<std::size_t>(l + 1)].letter == triplets[static_cast<std::size_t>(f)].letter)
            ++l;
        const int n = l - f + 1;
        const unsigned char code = letter_code(triplets[static_cast<std::size_t>(f)]);
        // "*" in column 0 marks the letter as present, so write_navigation prints its row.
        label_of(labels, code, 0) = "*";
        if (n <= 7) {
            for (int k = 1; k <= n; ++k) {
                auto& t = triplets[static_cast<std::size_t>(f + k - 1)];
                label_of(labels, code, k) = t.triplet;
                t.nav_column = k;
            }
        } else {
            for (int k = 1; k <= 7; ++k) {
                const int a = f + nearest_seventh(n, k - 1);
                const int b = f + nearest_seventh(n, k) - 1;
                for (int i = a; i <= b; ++i) triplets[static_cast<std::size_t>(i)].nav_column = k;
                const auto& ta = triplets[static_cast<std::size_t>(a)];
                const auto& tb = triplets[static_cast<std::size_t>(b)];
                label_of(labels, code, k) = a == b ? ta.triplet : ta.triplet + " - " + tb.triplet;
            }
        }
        f = l + 1;
    }
}

void write_navigation(Ui& ui, const LabelTable& labels, LineList& head) {
    head.add("<h1>Авторский указатель</h1>");
    head.add("<table class=\"toc\" style=\"font-size=-2\" width=100% cellspacing=0 cellpadding=5>");
    // The row classes alternate only over printed rows; letters with no triplets are skipped.
    bool odd = true;
    for (int code = kFirstLetter; code <= kLastLetter; ++code) {
        const auto& row = labels[static_cast<std::size_t>(code - kFirstLetter)];
        if (row[0].empty()) continue;
        head.add(std::string(odd ? "<tr class=\"odd\"><td class=\"hd\">" : "<tr class=\"even\"><td class=\"hd\">") +
                 static_cast<char>(code) + "</td>");
        odd = !odd;
        for (int k = 1; k <= 7; ++k) {
            const std::string& label = row[static_cast<std::size_t>(k)];
            // The anchor triplet_<code>_<column> matches the heading that write_sections writes
            // for the same cell. Unused columns get kEmptyCell.
            head.add(label.empty()
                         ? std::string(kEmptyCell)
                         : Format("<td class=\"toc\"><a href=\"#triplet_%1:d_%2:d\">%0:s</a></td>", {label, code, k}));
        }
        head.add("</tr>");
        ui.progress_step(Ui::Bar::Local);
    }
    head.add("</table>");
}

void write_sections(Ui& ui, const Tables& t, LabelTable& labels, LineList& out) {
    const int count = static_cast<int>(t.triplets.size()) - 1;
    ui.progress_setup(Ui::Bar::Local, 0, count);
    ui.set_status("Построение списка фамилий...");
    // With no triplets the progress bar is still set up, but nothing is written, and triplets[1]
    // is never read.
    if (count == 0) return;  // an archive with no authors has no sections
    // Keyed by letter and column, so all triplets sharing one navigation cell fall into one
    // section.
    auto key_of = [](const triplets_element& e) { return e.letter + "_" + std::to_string(e.nav_column); };
    auto label_for = [&](const triplets_element& e) -> const std::string& {
        return label_of(labels, letter_code(e), e.nav_column);
    };
    const char* kHeading = "<h2><a name=\"triplet_%1:d_%2:d\">%0:s</a></h2>";
    const char* kBreakHeading = "<h2 style=\"{page-break-before: always}\"><a name=\"triplet_%1:d_%2:d\">%0:s</a></h2>";

    out.add("<div STYLE=\"{PAGE-BREAK-BEFORE: always}\"></div>");
    archive::NameGrid grid;
    const triplets_element& first = t.triplets[1];
    std::string current = key_of(first);
    out.add(Format(kHeading, {label_for(first), letter_code(first), first.nav_column}));
    // grid.height is the running measure that page breaks are decided on. Each heading adds 27.
    grid.height += 27;
    out.add(kTableStart);
    const std::size_t summary_rows = t.summary.size() - 1;
    for (int i = 1; i <= count; ++i) {
        const triplets_element& tr = t.triplets[static_cast<std::size_t>(i)];
        const std::string key = key_of(tr);
        if (key != current) {
            grid.pad(out);
            grid.close_table(out);
            // A section starting once height has passed 193 gets a page break before its heading.
            // Height is reset to 0 and then the heading's 27 is added.
            if (grid.height <= 193) {
                out.add(Format(kHeading, {label_for(tr), letter_code(tr), tr.nav_column}));
            } else {
                grid.height = 0;
                out.add(Format(kBreakHeading, {label_for(tr), letter_code(tr), tr.nav_column}));
            }
            grid.height += 27;
            out.add(kTableStart);
        }
        // The cast makes first_row + row_count be computed in long long rather than int.
        for (long long r = tr.first_row; r < static_cast<long long>(tr.first_row) + tr.row_count; ++r) {
            check_row(r, summary_rows, "\"Авторы (свод)\"");
            grid.wrap(out, 9);
            // A break inside a section happens only past 220 and once the grid has more than one
            // row. The continuation heading repeats the label without an anchor.
            if (grid.height > 220 && grid.rows > 1) {
                // A page break inside the section: a continuation heading.
                grid.break_page(out);
                out.add(Format("<h2 style=\"{page-break-before: always}\">%0:s</h2>", {label_for(tr)}));
                grid.height += 27;
                out.add(kTableStart);
            }
            grid.cells += 1;
            out.add(Format("<td class=\"toc\" width=\"33%%\"><a href=\"#author_%1:d\">%0:s</a></td>",
                           {t.summary[static_cast<std::size_t>(r)].author, static_cast<int>(r)}));
        }
        ui.progress_step(Ui::Bar::Local);
        current = key;
    }
    out.add("</tr></table>");
}

void write_entries(Ui& ui, const Tables& t, layout::IssueFiles files, LineList& out) {
    const int count = static_cast<int>(t.summary.size()) - 1;
    ui.progress_setup(Ui::Bar::Local, 0, count);
    ui.set_status("Построение поавторского списка статей...");
    out.add("<div STYLE=\"{PAGE-BREAK-BEFORE: always}\"></div>");
    const std::size_t author_rows = t.authors.size() - 1;
    const std::vector<TMyContent>& contents = *t.contents;
    const std::size_t content_rows = contents.size() - 1;
    for (int a = 1; a <= count; ++a) {
        const authors_element& e = t.summary[static_cast<std::size_t>(a)];
        out.add(Format("<h2><a name=\"author_%0:d\">%1:s</a></h2>", {a, e.author}));
        ui.progress_step(Ui::Bar::Local);
        out.add("<ul>");
        // The author's rows follow the contents, so the last one is the newest.
        for (long long r = static_cast<long long>(e.first_row) + e.row_count - 1; r >= e.first_row; --r) {
            check_row(r, author_rows, "\"Авторы\"");
            const int c = t.authors[static_cast<std::size_t>(r)];
            check_row(c, content_rows, "\"Содержание\"");
            out.add(archive::article_line(contents[static_cast<std::size_t>(c)], files));
        }
        out.add("</ul>");
    }
    // Closes the list that build_page opens at the start of head, since the three parts become one
    // page.
    out.add("</ul>");
}

LineList build_page(Session& session, IssueVolumes* shared, const std::vector<wb::Worksheet*>& sheets) {
    Ui& ui = *session.ui;
    Tables t;
    load(session, shared, sheets, t);
    LineList head;
    LineList sections;
    LineList entries;
    head.add("<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">");
    head.add("<ul>");
    // This bar setup covers the triplet list. write_sections and write_entries each set the Local
    // bar again for their own counts.
    const int triplet_count = static_cast<int>(t.triplets.size()) - 1;
    ui.progress_setup(Ui::Bar::Local, 0, triplet_count);
    ui.set_status("Построение списка триплетов...");

    LabelTable labels;
    // Must run before both writers: it fills labels and every triplet's nav_column, and they read
    // both.
    assign_columns(t.triplets, labels);
    write_navigation(ui, labels, head);
    write_sections(ui, t, labels, sections);
    write_entries(ui, t, session.issue_files, entries);
    ui.set_status("Готово");
    return archive::join_parts({&head, &sections, &entries});
}

}  // namespace

// nullptr makes the contents rows be read here rather than taken from a shared build.
void All_Authors_Create(Session& session) { create_all_authors(session, nullptr); }

void create_all_authors(Session& session, IssueVolumes* shared) {
    // The sheets arrive in this order, which load indexes directly: 0 contents, 1 authors, 2
    // summary, 3 triplets.
    archive::write_sheet_page(
        session, "all_authors.htm", {layout::kContents, layout::kAuthors, layout::kAuthorsSummary, layout::kTriplets},
        [&](const std::vector<wb::Worksheet*>& sheets) { return build_page(session, shared, sheets); });
}

}  // namespace ogl
