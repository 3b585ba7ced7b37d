/*
 * Builds all_content.htm. It has a head with a year-by-number grid of the issues named in the
 * issue list, year sections of cover thumbnails, and every issue's contents. create_all_content
 * writes the volumes' contents first, then builds the head and puts it in front. Presence records
 * which issues and years the list names, and both the grid and the sections read it. The page is
 * shown on every exit and left empty when the build fails.
 */
#include "archive/all_content.h"

#include <array>
#include <filesystem>

#include "archive/page_parts.h"
#include "archive/sheet_tables.h"
#include "common/format.h"
#include "issue/issue_volumes.h"
#include "issue/load_volume.h"
#include "issue/volume_page.h"
#include "issue/volume_tree.h"
#include "workbook/layout.h"

namespace ogl {

namespace {

// One Presence row per year, from kFirstYear to kLastYear.
constexpr int kYears = layout::kLastYear - layout::kFirstYear + 1;

struct Presence {
    // Indexed by year - kFirstYear and by the number itself, 1..12, so column 0 stays unused.
    std::array<std::array<bool, 13>, kYears> issue{};
    std::array<bool, kYears> year{};

    // The year must lie within the range; every caller loops within it or passes 1992.
    bool has_year(int y) const { return year[static_cast<std::size_t>(y - layout::kFirstYear)]; }
    bool has(int y, int n) const {
        return issue[static_cast<std::size_t>(y - layout::kFirstYear)][static_cast<std::size_t>(n)];
    }
    // Marking an issue also marks its year, which decides whether the year gets a link and a
    // section.
    void set(int y, int n) {
        issue[static_cast<std::size_t>(y - layout::kFirstYear)][static_cast<std::size_t>(n)] = true;
        year[static_cast<std::size_t>(y - layout::kFirstYear)] = true;
    }
};

bool file_exists(const std::string& cp1251_path) {
    std::error_code ec;
    // Any filesystem error counts as absent, because the error_code overload reports it instead of
    // throwing.
    return std::filesystem::is_regular_file(archive::native_path(cp1251_path), ec);
}

}  // namespace

LineList Write_Content_Head(Session& session) {
    Presence present;
    for (const std::string& item : session.issue_list.items()) {
        int year = 0;
        int number = 0;
        const layout::IssueKeyParts parts = layout::split_issue_key(item);
        const std::string& year_text = parts.year;
        const std::string number_text = parts.number.substr(0, 2);
        if (!archive::try_to_int(year_text, year) || !archive::try_to_int(number_text, number)) {
            session.Add_Error("----", "--", "---", Format("Год или номер журнала являются некорректными (%s)", {item}));
            continue;
        }
        // A parsed item outside the years or outside numbers 1..12 is dropped without a message,
        // unlike one that fails to parse.
        if (year >= layout::kFirstYear && year <= layout::kLastYear && number >= 1 && number <= 12)
            present.set(year, number);
    }
    const bool debug = session.debug_mode;
    const std::string folder = archive::folder_text(session);
    const layout::IssueFiles files = session.issue_files;

    LineList out;
    out.add("<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">");
    out.add(Format("<ul><H1>Тевралин %d - %d</H1>", {layout::kFirstYear, layout::kLastYear}));
    if (debug) {
        out.add("<div align=right><font size=-1><i>Оглавление создано в режиме проверки, формат статей:");
        out.add(
            "<br><b>[<font color=blue>Рубрика 1 | Рубрика 2</font>] - (<font color=green>Автор</font>) - "
            "Название статьи (страница, <font color=red>связь</font>)</b></i></font></div>");
    }
    out.add("<table class=\"toc\" style=\"font-size=-2\" width=100% height=80% cellspacing=0 cellpadding=0>");
    out.add("<tr align=center><td class=\"hd\">&nbsp;</td>");
    for (int n = 1; n <= 12; ++n)
        out.add(n <= 9 ? Format("<td class=\"hd\">№0%d</td>", {n}) : Format("<td class=\"hd\">№%d</td>", {n}));
    out.add("</tr>");

    // Whether 1992 №5 is listed. When it is, №6 of that year gets no cell in the grid and no slot
    // in the sections.
    const bool twin_present = present.has(1992, 5);
    for (int y = layout::kLastYear; y >= layout::kFirstYear; --y) {
        const char* cls = y % 2 == 0 ? "odd" : "even";
        out.add(
            present.has_year(y)
                ? Format("<tr align=center class=\"%0:s\"><td class=\"toc\"><a href=\"#year_%1:d\">%1:d год</a></td>",
                         {cls, y})
                : Format("<tr align=center class=\"%0:s\"><td class=\"toc\">%1:d год</td>", {cls, y}));
        for (int n = 1; n <= 12; ++n) {
            const std::string key = layout::issue_key(y, n);
            // A present double issue takes two columns and links to its file key.
            if (key == layout::kDoubleIssueKey && present.has(y, n)) {
                out.add(Format("<td class=\"toc\" colspan=2><a href=\"#nomer_%s\">-=&gt;&lt;=-</a></td>",
                               {layout::kDoubleIssueFileKey}));
            } else if (y == 1992 && n == 6 && twin_present) {
                // covered by the double issue's wide cell
            } else if (present.has(y, n)) {
                out.add(Format("<td class=\"toc\"><a href=\"#nomer_%s\">-=&gt;&lt;=-</a></td>", {key}));
            } else {
                // In debug mode, an unlisted issue whose file exists in the year's folder gets a
                // direct link. Its text is the extension with the first character, the dot,
                // skipped.
                const std::string path = Format("%s%d/%s%s", {folder, y, key, layout::issue_file_extension(files)});
                if (debug && file_exists(path))
                    out.add(Format("<td class=\"toc\"><a href=\"%s\">%s</a></td>",
                                   {path, layout::issue_file_extension(files) + 1}));
                else
                    out.add("<td class=\"toc\">&nbsp;</td>");
            }
        }
        out.add("</tr>");
    }
    out.add("</table></ul>");
    out.add("<ul>");

    // c counts printed year sections, not years, so absent years do not shift which sections break
    // the page.
    int c = 0;
    for (int y = layout::kLastYear; y >= layout::kFirstYear; --y) {
        if (!present.has_year(y)) continue;
        ++c;
        // Every second year section starts a new printed page, the first one included.
        out.add(c % 2 == 1
                    ? Format("<H2 STYLE=\"{clear: left; PAGE-BREAK-BEFORE: always;}\">Тевралин, %0:d год</H2><A "
                             "NAME=\"year_%0:d\"></A>",
                             {y})
                    : Format("<H2 STYLE=\"{clear: left;}\">Тевралин, %0:d год</H2><A NAME=\"year_%0:d\"></A>", {y}));
        for (int n = 1; n <= 12; ++n) {
            // Numbers 7 to 12 start a second row of thumbnails below the first six.
            if (n == 7) out.add("<br STYLE=\"{clear: left;}\">");
            std::string label = n <= 9 ? Format("0%d", {n}) : Format("%d", {n});
            // Tested before presence, so 1992 №6 leaves no blank placeholder either.
            if (y == 1992 && n == 6 && twin_present) continue;
            if (present.has(y, n)) {
                std::string key = layout::issue_key(y, n);
                if (key == layout::kDoubleIssueKey) {
                    label = layout::kDoubleIssueLabel;
                    key = layout::kDoubleIssueFileKey;
                }
                // Falls back to unknown_mini.jpg when face/ has no thumbnail for the issue.
                const std::string thumbnail = file_exists(Format("%sface/%s_mini.jpg", {folder, key}))
                                                  ? Format("%s_mini.jpg", {key})
                                                  : std::string("unknown_mini.jpg");
                out.add(
                    Format("<table border=0 align=left><tr align=center><td><a href=\"#nomer_%3:s\"><img "
                           "src=\"face/%2:s\" border=0></a></td></tr><tr align=center><td><a "
                           "href=\"#nomer_%3:s\">№%1:s, %0:d</a></td></tr></table>",
                           {y, label, thumbnail, key}));
            } else {
                // An absent issue keeps its slot with a blank image, so the thumbnails that follow
                // keep their order.
                out.add(
                    Format("<table border=0 align=left><tr align=center><td><img src=\"face/%2:s\" "
                           "border=0></td></tr><tr align=center><td>&nbsp;</td></tr></table>",
                           {y, label, "absent_mini.gif"}));
            }
        }
    }
    out.add("</ul>");
    return out;
}

void All_Content_Create(Session& session) {
    IssueVolumes volumes;
    create_all_content(session, volumes);
}

void create_all_content(Session& session, IssueVolumes& volumes) {
    Ui& ui = *session.ui;
    const auto path = session.file("all_content.htm");
    // Its destructor shows the page on every way out, a throw included. Declared before
    // empty_unless_done, it is destroyed after it, so a failed page is emptied before it is shown.
    struct ShowAtEnd {
        Ui& ui;
        std::filesystem::path path;
        ~ShowAtEnd() {
            try {
                ui.show_page(path);
            } catch (...) {
                // the preview is a courtesy; the step's own outcome stands
            }
        }
    } show{ui, path};
    // A failure leaves the page empty (before it is shown).
    archive::EmptyUnlessDone empty_unless_done(path);

    const auto& items = session.issue_list.items();
    LineList sections;
    // The bar gets one step per volume plus one more after the loop, and is reset to 0 before
    // saving.
    ui.progress_setup(Ui::Bar::Local, 0, static_cast<int>(items.size()));
    {
        VolumeStep step(session, volumes);
        // The contents follow the issue list from its last item to its first.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            ui.progress_step(Ui::Bar::Local);
            const IssueVolumes::Volume& v = step.volume(*it);
            Write_Volume_Content(session, v.rows, v.tree, true, sections);
        }
    }
    ui.progress_step(Ui::Bar::Local);
    // The head is built after the sections, but the sections are appended to it, so it opens the
    // file.
    LineList page = Write_Content_Head(session);
    ui.progress_set(Ui::Bar::Local, 0);
    auto& lines = page.lines();
    // The section lines are moved into the head's list rather than copied.
    lines.reserve(lines.size() + sections.size());
    for (auto& l : sections.lines()) lines.push_back(std::move(l));
    page.save(path);
    // Reached only when everything above succeeded; any earlier throw leaves the guard to empty
    // the page.
    empty_unless_done.done();
}

}  // namespace ogl
