/*
 * Builds "all_rubriks.htm" from three worksheets. load fills a Tables with three things: the
 * contents rows, the "Рубрики" index that maps each rubric row to a contents row, and the
 * per-rubric summary. A Page then writes into three line lists, which build_page joins in order.
 * The write calls must run in build_page's order: write_group_table leaves a table cell open in
 * head, write_by_letter fills that cell with letter links and closes it, and write_entries closes
 * the list the group table opened. Slot 0 of the summary and of the groups is never shown.
 */
#include "archive/all_rubriks.h"

#include <algorithm>
#include <array>

#include "archive/name_grid.h"
#include "archive/page_parts.h"
#include "archive/sheet_tables.h"
#include "common/collate.h"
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
// Argument 0 is the name shown and argument 1 the number after "#Rubrika_", which write_entries
// also uses for each rubric's heading anchor.
constexpr const char* kNameCell = "<td class=\"toc\" width=\"33%%\"><a href=\"#Rubrika_%1:d\">%0:s</a></td>";

// A rubric's summary row travelling with its name through the alphabetical sort.
class TRubr_Info {
public:
    explicit TRubr_Info(const rubriks_element& e) : element(e) {}
    rubriks_element element;
};

// Readers use contents, which points either at own_contents or at rows shared by the build.
// own_contents is filled only when nothing is shared.
struct Tables {
    std::vector<TMyContent> own_contents;
    const std::vector<TMyContent>* contents = nullptr;
    std::vector<int> rubriks;  // "Рубрики": the row of "Содержание" of each row
    // Slot 0 is unused: every loop over it runs from 1 to size-1.
    std::vector<rubriks_element> summary;
};

class Page {
public:
    Page(Ui& ui, const Tables& t, const std::vector<rubriks_group_element>& groups, layout::IssueFiles files)
        : ui_(ui), t_(t), groups_(groups), files_(files) {}

    // Filled in the order head, sections, entries by build_page's join. write_by_letter adds to
    // head after write_group_table, and write_year_table writes to entries.
    LineList head;
    LineList sections;
    LineList entries;

    void write_group_table();
    void write_by_group();
    void write_by_letter();
    void write_entries();

private:
    // An empty summary gives -1, so the loops from 1 do not run.
    int rubric_count() const { return static_cast<int>(t_.summary.size()) - 1; }
    // Clamped so an empty group list gives zero groups rather than -1.
    int group_count() const { return std::max(0, static_cast<int>(groups_.size()) - 1); }
    // Group 0 passes this check. Only a negative number or one past the list raises DataError.
    const std::string& group_name(int g) const {
        if (g < 0 || static_cast<std::size_t>(g) >= groups_.size())
            throw archive::DataError(Format("группа %d вне списка групп рубрик", {g}));
        return groups_[static_cast<std::size_t>(g)].group_name;
    }
    // Two lookups, each checked against its last valid index. r must lie within "Рубрики", and the
    // contents row it names must lie within "Содержание".
    const TMyContent& content_of_rubric_row(long long r) const {
        check_row(r, t_.rubriks.size() - 1, "\"Рубрики\"");
        const int c = t_.rubriks[static_cast<std::size_t>(r)];
        check_row(c, t_.contents->size() - 1, "\"Содержание\"");
        return (*t_.contents)[static_cast<std::size_t>(c)];
    }
    void write_year_table(const rubriks_element& e);

    Ui& ui_;
    const Tables& t_;
    const std::vector<rubriks_group_element>& groups_;
    layout::IssueFiles files_;
};

// Three groups per row pair, icons above names. With seven groups g takes 1, 4 and 7, giving rows
// for 1-3, 4-6 and 7. The do-while writes one pair even when there are no groups.
void Page::write_group_table() {
    head.add("<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">");
    head.add("<ul>");
    head.add("<h2><a href=\"#Group_1\">Группы рубрик</a></h2>");
    head.add("<table class=\"stealth\" style=\"font-size=-2\" width=100% cellspacing=0 cellpadding=5>");
    const int n = group_count();
    int g = 1;
    do {
        head.add("<tr align=\"center\" valign=\"bottom\" class=\"even\">");
        for (int k = g; k <= g + 2 && k <= n; ++k)
            head.add(Format("<td><a href=\"#Group_%0:d\"><img src=\"face/group_%0:d.png\" border=0></a></td>", {k}));
        head.add("</tr><tr align=\"center\" valign=\"top\" class=\"even\">");
        for (int k = g; k <= g + 2 && k <= n; ++k)
            head.add(Format("<td><a href=\"#Group_%0:d\">%1:s</a>", {k, group_name(k)}));
        head.add("</tr>");
        g += 3;
    } while (g <= n);
    head.add("</table>");
    head.add("<h2><a href=\"#alphabet\">Алфавитный список рубрик</a></h2>");
    head.add("<table class=\"stealth\" style=\"font-size=-2\" width=100% cellspacing=0 cellpadding=5>");
    // The cell stays open. write_by_letter writes the letter links into it and closes the table.
    head.add("<tr class=\"even\"><td>");
}

// A heading is written each time the group differs from the previous row's, so one group's rubrics
// are expected to be adjacent. Rows of group 0 before any change get no heading. Each heading adds
// 27 to the grid height.
void Page::write_by_group() {
    LineList& out = sections;
    out.add("<div STYLE=\"{PAGE-BREAK-BEFORE: always}\"></div>");
    const int count = rubric_count();
    ui_.progress_setup(Ui::Bar::Local, 0, count);
    ui_.set_status("Построение списка рубрик по группам...");
    archive::NameGrid grid;
    int current = 0;
    out.add(kTableStart);
    for (int i = 1; i <= count; ++i) {
        const rubriks_element& e = t_.summary[static_cast<std::size_t>(i)];
        if (e.group != current) {
            // close_table always runs, which also closes the table opened before the loop when the
            // first group begins.
            if (grid.rows > 0) grid.pad(out);
            grid.close_table(out);
            current = e.group;
            out.add(Format("<h2 style=\"{page-break-before: always}\"><a name=\"Group_%d\">%s</a></h2>",
                           {current, group_name(current)}));
            grid.height = 27;  // every group starts a new page
            out.add(kTableStart);
        }
        grid.wrap(out, 9);
        // Past a height of 210, and only once the grid has more than one row, the page breaks and
        // the group name is repeated as a heading.
        if (grid.height > 210 && grid.rows > 1) {
            grid.break_page(out);
            out.add(Format("<h2 style=\"{page-break-before: always}\">%s</h2>", {group_name(current)}));
            grid.height += 27;
            out.add(kTableStart);
        }
        grid.cells += 1;
        out.add(Format(kNameCell, {e.rubric, i}));
        ui_.progress_step(Ui::Bar::Local);
    }
    grid.pad(out);
    out.add("</tr></table>");
}

// The letter of a name: its first character, Latin small letters raised.
unsigned char letter_of(const std::string& name) {
    // Only Latin a-z are raised. Any other byte, Cyrillic included, is kept as it is, and an empty
    // name gives 0.
    if (name.empty()) return 0;
    const unsigned char c = static_cast<unsigned char>(name[0]);
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Code 0 gives an empty label, while the anchor is still "abc_0".
std::string letter_text(unsigned char code) { return code ? std::string(1, static_cast<char>(code)) : std::string(); }

void Page::write_by_letter() {
    LineList& out = sections;
    const int count = rubric_count();
    std::vector<TRubr_Info> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 1; i <= count; ++i) list.emplace_back(t_.summary[static_cast<std::size_t>(i)]);
    // collate_compare orders the names. Equal names keep their summary order because the sort is
    // stable.
    std::stable_sort(list.begin(), list.end(), [](const TRubr_Info& a, const TRubr_Info& b) {
        return collate_compare(a.element.rubric, b.element.rubric) < 0;
    });
    // The range ends at count-1 although count steps are taken.
    ui_.progress_setup(Ui::Bar::Local, 0, count - 1);
    ui_.set_status("Построение алфавитного списка рубрик...");
    out.add("<h2 style=\"{page-break-before: always}\"><a name=\"alphabet\">Алфавитный список рубрик</a></h2>");
    if (list.empty()) {
        // An archive with no rubrics: the list stays empty.
        head.add("</td></tr></table>");
        return;
    }

    archive::NameGrid grid;
    unsigned char current = letter_of(list.front().element.rubric);
    // The first letter's heading adds 27 twice, so the height starts at 54 before any row.
    grid.height += 27;
    out.add(Format("<h2><a name=\"abc_%d\">%s</a></h2>", {static_cast<int>(current), letter_text(current)}));
    grid.height += 27;
    head.add(Format("Рубрики на: <a href=\"#abc_%d\">%s</a>", {static_cast<int>(current), letter_text(current)}));
    out.add(kTableStart);
    for (const TRubr_Info& info : list) {
        const unsigned char letter = letter_of(info.element.rubric);
        if (letter != current) {
            head.add(Format(", <a href=\"#abc_%d\">%s</a>", {static_cast<int>(letter), letter_text(letter)}));
            grid.pad(out);
            grid.close_table(out);
            current = letter;
            // A new letter keeps to the same page while the height is at most 220. Otherwise it
            // starts a page and the height restarts from 0 before adding 30 for its heading.
            if (grid.height <= 220) {
                out.add(Format("<h2><a name=\"abc_%d\">%s</a></h2>", {static_cast<int>(letter), letter_text(letter)}));
            } else {
                grid.height = 0;
                out.add(Format("<h2 STYLE=\"{PAGE-BREAK-BEFORE: always}\"><a name=\"abc_%d\">%s</a></h2>",
                               {static_cast<int>(letter), letter_text(letter)}));
            }
            grid.height += 30;
            out.add(kTableStart);
        }
        grid.wrap(out, 10);
        // A break inside one letter repeats that letter as the heading on the new page.
        if (grid.height > 220 && grid.rows > 1) {
            grid.break_page(out);
            out.add(Format("<h2 STYLE=\"{PAGE-BREAK-BEFORE: always}\">%s</h2>", {letter_text(letter)}));
            out.add(kTableStart);
            grid.height += 30;
        }
        grid.cells += 1;
        // The link number is the sheet_row the loader recorded, not the position in the sorted
        // list.
        out.add(Format(kNameCell, {info.element.rubric, info.element.sheet_row}));
        ui_.progress_step(Ui::Bar::Local);
    }
    grid.pad(out);
    out.add("</tr></table>");
    head.add("</td></tr></table>");
}

void Page::write_year_table(const rubriks_element& e) {
    constexpr int kYears = layout::kLastYear - layout::kFirstYear + 1;
    // One row per year from kFirstYear, with columns 1-12 for issue numbers. Column 0 is unused.
    std::array<std::array<int, 13>, kYears> page{};
    std::array<int, kYears> articles{};
    for (long long r = e.first_row; r < static_cast<long long>(e.first_row) + e.row_count; ++r) {
        const TMyContent& c = content_of_rubric_row(r);
        const int year = archive::to_int(c.year);
        const int issue = archive::to_int(c.number);
        // Rows whose year or issue falls outside the table are left out of both the pages and the
        // counts.
        if (year < layout::kFirstYear || year > layout::kLastYear || issue < 1 || issue > 12) continue;
        int& p = page[static_cast<std::size_t>(year - layout::kFirstYear)][static_cast<std::size_t>(issue)];
        // The first row seen for an issue sets its page. A row whose page reads as 0 leaves the
        // slot open for a later row.
        if (p == 0) p = archive::to_int(c.page);
        articles[static_cast<std::size_t>(year - layout::kFirstYear)] += 1;
    }
    LineList& out = entries;
    out.add("<table class=\"toc\" style=\"font-size=-2\" width=100% cellspacing=0 cellpadding=0>");
    out.add("<tr align=center><td class=\"hd\">&nbsp;</td>");
    for (int m = 1; m <= 12; ++m)
        out.add(m <= 9 ? Format("<td class=\"hd\">№0%d</td>", {m}) : Format("<td class=\"hd\">№%d</td>", {m}));
    out.add("</tr>");
    auto count_of = [&](int y) { return articles[static_cast<std::size_t>(y - layout::kFirstYear)]; };
    // Years with no articles are trimmed only at the two ends, and gaps inside are kept. With no
    // articles at all, first ends above last and no year row is written.
    int last = layout::kLastYear;
    while (last > layout::kFirstYear && count_of(last) == 0) --last;
    int first = layout::kFirstYear;
    while (first < layout::kLastYear && count_of(first) == 0) ++first;
    for (int y = last; y >= first; --y) {
        out.add(Format("<tr align=center class=\"%0:s\"><td class=\"toc\">%1:d год</td>",
                       {y % 2 == 0 ? "odd" : "even", y}));
        for (int m = 1; m <= 12; ++m) {
            // Rows of 1992 under number 6 are counted, but their page is never shown.
            const int p = page[static_cast<std::size_t>(y - layout::kFirstYear)][static_cast<std::size_t>(m)];
            // The double issue 5-6 of 1992 spans two columns under its own key.
            const bool twin = y == 1992 && m == 5;
            if (y == 1992 && m == 6) continue;  // the column is taken by the double issue
            if (p <= 0) {
                out.add(twin ? "<td class=\"toc\" colspan=2>&nbsp;</td>" : kEmptyCell);
                continue;
            }
            // <td class="toc"><a href="year/key.djvu#page">-=&gt;&lt;=-</a></td>
            std::string cell;
            cell.reserve(96);
            // For example, year 2001, issue 3, page 17 gives "2001/2001_03", then
            // issue_page_link(files_), then "17".
            cell += twin ? "<td class=\"toc\" colspan=2><a href=\"" : "<td class=\"toc\"><a href=\"";
            append_decimal(cell, y);
            cell += '/';
            if (twin) {
                cell += layout::kDoubleIssueFileKey;
            } else {
                append_decimal(cell, y);
                cell += m <= 9 ? "_0" : "_";
                append_decimal(cell, m);
            }
            cell += layout::issue_page_link(files_);
            append_decimal(cell, p);
            cell += "\">-=&gt;&lt;=-</a></td>";
            out.add(std::move(cell));
        }
        out.add("</tr>");
    }
    out.add("</table>");
}

// Each rubric gets an anchor "Rubrika_i" numbered by its summary position. That is the number
// write_by_group links to.
void Page::write_entries() {
    LineList& out = entries;
    const int count = rubric_count();
    ui_.progress_setup(Ui::Bar::Local, 0, count);
    out.add("<div STYLE=\"{PAGE-BREAK-BEFORE: always}\"></div>");
    int current = 0;
    for (int i = 1; i <= count; ++i) {
        // The bar steps before the rubric is written, so it reaches count when the last one
        // starts.
        ui_.progress_step(Ui::Bar::Local);
        const rubriks_element& e = t_.summary[static_cast<std::size_t>(i)];
        if (e.group != current) {
            current = e.group;
            out.add(Format("<h1 style=\"{page-break-before: always}\">%s</h1>", {group_name(current)}));
        }
        out.add(Format("<h2><a name=\"Rubrika_%0:d\">%1:s</a></h2>", {i, e.rubric}));
        // Rubric type 1 is shown as a table of years and issues. Every other type is shown as a
        // list of its articles.
        if (e.rubric_type == 1) {
            write_year_table(e);
        } else {
            out.add("<ul>");
            // The rubric's rows follow the contents, so the last one is the newest.
            for (long long r = static_cast<long long>(e.first_row) + e.row_count - 1; r >= e.first_row; --r)
                out.add(archive::article_line(content_of_rubric_row(r), files_));
            out.add("</ul>");
        }
    }
    // Closes the "<ul>" that write_group_table opened in head.
    out.add("</ul>");
}

void load(Session& session, IssueVolumes* shared, const std::vector<wb::Worksheet*>& sheets, Tables& t) {
    Ui& ui = *session.ui;
    // contents_rows returns either the shared rows or own_contents after filling it.
    t.contents = &archive::contents_rows(session, *sheets[0], shared, t.own_contents);
    t.rubriks = archive::load_index_sheet(ui, *sheets[1], layout::kRubriks);
    // Sheets arrive in the order create_all_rubriks names them. Columns 4 and 5 give type and
    // group, and the sheet row is kept for the alphabetical links.
    t.summary = archive::load_summary_sheet(ui, *sheets[2], layout::kRubriksSummary, &rubriks_element::rubric,
                                            [](const wb::Block& b, int r, rubriks_element& e) {
                                                e.rubric_type = int_cell(b, r, 4);
                                                e.group = int_cell(b, r, 5);
                                                e.sheet_row = r;
                                            });
}

LineList build_page(Session& session, IssueVolumes* shared, const std::vector<wb::Worksheet*>& sheets) {
    Ui& ui = *session.ui;
    const std::vector<rubriks_group_element>& groups = session.rubriks_groups;
    Tables t;
    load(session, shared, sheets, t);
    Page page(ui, t, groups, session.issue_files);
    page.write_group_table();
    page.write_by_group();
    page.write_by_letter();
    page.write_entries();
    ui.set_status("Готово");
    // The order puts head, with its tables and letter links, before the group and letter sections,
    // then the entries.
    return archive::join_parts({&page.head, &page.sections, &page.entries});
}

}  // namespace

void All_Rubriks_Create(Session& session) { create_all_rubriks(session, nullptr); }

void create_all_rubriks(Session& session, IssueVolumes* shared) {
    // The three sheet names must stay in this order, since load reads them by position 0, 1 and 2.
    archive::write_sheet_page(
        session, "all_rubriks.htm", {layout::kContents, layout::kRubriks, layout::kRubriksSummary},
        [&](const std::vector<wb::Worksheet*>& sheets) { return build_page(session, shared, sheets); });
}

}  // namespace ogl
