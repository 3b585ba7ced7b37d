/*
 * Writes one issue's contents as HTML, either as its bookmarks file or as its section of the
 * cumulative page, and writes the bookmarks file of every listed issue. Write_Volume_Content walks
 * the issue's VolumeTree, opens and closes <ul> lists as the node level changes, and turns each
 * node into one list item. The item text comes from append_entry_text: the checking format in
 * debug mode, otherwise the reader format, coloured when archive_mode is set. is_checking_format
 * recognises the checking format's item endings. create_local_content takes every issue from a
 * shared IssueVolumes through one VolumeStep.
 */
#include "issue/volume_page.h"

#include <filesystem>
#include <system_error>

#include "common/cp1251.h"
#include "common/format.h"
#include "issue/issue_volumes.h"
#include "issue/load_volume.h"
#include "session/session.h"
#include "workbook/layout.h"

#include "index/reference_lists.h"

namespace ogl {

namespace {

constexpr const char* kStyleSheetLine =
    "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">";
// The call below fills %0 with the number label, %1 with the year, %2 with the file key and %3
// with the issue file extension; the anchor is "nomer_" + file key.
constexpr const char* kSectionHeading =
    "<ul><h1 STYLE=\"{clear: left; PAGE-BREAK-BEFORE: always}\"><a href=\"%1:s/%2:s%3:s\" "
    "name=\"nomer_%2:s\">Тевралин №%0:s, %1:s</a></h1></ul>";
constexpr const char* kCover =
    "<a href=\"%0:s/%1:s%2:s\"><img src=\"face/%1:s.jpg\" align=right hspace=10 border=0></a>";
constexpr const char* kUnknownCover =
    "<a href=\"%0:s/%1:s%2:s\"><img src=\"face/unknown.jpg\" align=right hspace=10 border=0></a>";

// A relative file name made of program text, as the file system spells it
// (UTF-8): "1995г_09.htm".
std::filesystem::path disk_name(const std::string& text) { return std::filesystem::path(cp1251::to_utf8(text)); }

}  // namespace

// Each part is written only when its field is non-empty, so a row without rubric, author and title
// appends nothing, which append_checking_text detects by comparing sizes.
void append_article_parts(std::string& out, const TMyContent& row) {
    if (!row.rubric.empty()) {
        out += "[<font color=blue>";
        out += row.rubric;
        out += "</font>] ";
    }
    if (!row.author.empty()) {
        out += "(<font color=green>";
        out += row.author;
        out += "</font>) — ";
    }
    if (!row.title.empty()) {
        out += row.title;
        out += ' ';
    }
}

namespace {

// The full format for checking: every field of the row, link marks in red.
void append_checking_text(std::string& out, const TMyContent& row, const std::string& group, int level) {
    // The top node of a composite rubric shows only the group name with the red mark, not the
    // article of its row.
    if (!group.empty() && level == 0) {
        append_format(out, "[%s] <font color=red> - сборная рубрика</font>", {group});
        return;
    }
    const std::size_t start = out.size();
    append_article_parts(out, row);
    if (out.size() == start) out += "<font color=blue><i>нет информации</i></font> ";
    out += "(стр. ";
    out += row.page;
    // The page is always written; for page "12" and link "а3" the text ends with (стр. 12, связь
    // "<font color=red>а3</font>"). is_checking_format looks for these endings.
    if (!row.link.empty()) {
        out += ", связь \"<font color=red>";
        out += row.link;
        out += "</font>\")";
    } else {
        out += ')';
    }
}

// The author as the coloured format shows it: "(<font color=green>A</font>)".
void append_green(std::string& out, std::string_view a) {
    out += "(<font color=green>";
    out += a;
    out += "</font>)";
}

// Author and title of an article, coloured or plain: "A — T", "A" or "T".
void append_author_title(std::string& out, const std::string& a, const std::string& t, bool coloured) {
    // With no author only the title is written, and that may be empty.
    if (a.empty()) {
        out += t;
        return;
    }
    if (coloured)
        append_green(out, a);
    else
        out += a;
    if (!t.empty()) {
        out += " — ";
        out += t;
    }
}

void open_bracket(std::string& out, bool coloured) { out += coloured ? "[<font color=blue>" : "["; }
void close_bracket(std::string& out, bool coloured) { out += coloured ? "</font>]" : "]"; }

void append_bracket(std::string& out, std::string_view rubric, bool coloured) {
    open_bracket(out, coloured);
    out += rubric;
    close_bracket(out, coloured);
}

// The reader formats: coloured on the cumulative page, plain in bookmarks.
void append_reader_text(std::string& out, const TMyContent& row, const std::string& group, int level, bool coloured) {
    const std::string& r = row.rubric;
    const std::string& a = row.author;
    const std::string& t = row.title;
    // Inside a composite group, the level 0 node shows the group in brackets. A child whose whole
    // rubric is the group shows only its author and title, or the group name when both are empty.
    if (!group.empty()) {
        if (level == 0) return append_bracket(out, group, coloured);
        if (group == r) {
            if (a.empty() && t.empty()) {
                out += group;
                return;
            }
            return append_author_title(out, a, t, coloured);
        }
        // The row's other rubrics in brackets, then author and title.
        open_bracket(out, coloured);
        // append_rubrik_rest drops the group's own part: rubric "A | B" in group "A" gives "[B]".
        append_rubrik_rest(out, r, group);
        close_bracket(out, coloured);
        if (!a.empty()) {
            if (coloured) {
                out += ' ';
                append_green(out, a);
            } else {
                out += " — ";
                out += a;
            }
        }
        if (!t.empty()) {
            out += " — ";
            out += t;
        }
        return;
    }
    // Outside any group, a row with neither author nor title shows its rubric in brackets, or
    // "-=*=-" when the rubric is empty too.
    if (a.empty() && t.empty()) {
        if (r.empty())
            out += "-=*=-";
        else
            append_bracket(out, r, coloured);
        return;
    }
    // A title without an author but with a rubric reads "[rubric] — title".
    if (a.empty() && !r.empty()) {
        append_bracket(out, r, coloured);
        out += " — ";
        out += t;
        return;
    }
    append_author_title(out, a, t, coloured);
}

void append_entry_text(std::string& out, const TMyContent& row, const std::string& group, int level, bool archive_mode,
                       bool debug) {
    // debug takes precedence over archive_mode, and archive_mode also chooses the coloured reader
    // format.
    if (debug)
        append_checking_text(out, row, group, level);
    else
        append_reader_text(out, row, group, level, archive_mode);
}

}  // namespace

std::string Entry_Text(const TMyContent& row, const std::string& group, int level, bool archive_mode, bool debug) {
    std::string text;
    append_entry_text(text, row, group, level, archive_mode, debug);
    return text;
}

void Write_Volume_Content(const Session& session, const VolumeTree& tree, bool archive_mode, LineList& out) {
    Write_Volume_Content(session, session.volume_content, tree, archive_mode, out);
}

void Write_Volume_Content(const Session& session, std::span<const TMyContent> rows, const VolumeTree& tree,
                          bool archive_mode, LineList& out) {
    LineList lines;
    lines.lines().reserve(2 * tree.size() + 4);
    if (!archive_mode) {
        lines.add(kStyleSheetLine);
    } else {
        // The heading takes its number, year and key from the first row; an issue without rows
        // gets empty fields.
        const ContentElement first =
            rows.empty() ? ContentElement("", "", "", "", "", "", "") : ContentElement(rows.front());
        lines.add(Format(kSectionHeading, {first.number_label, first.year, first.file_key,
                                           layout::issue_file_extension(session.issue_files)}));
        // Through the error_code overload, a failed existence check counts as no cover instead of
        // throwing.
        std::error_code ec;
        const bool has_cover =
            std::filesystem::exists(session.file(disk_name(Format("face/%0:s.jpg", {first.file_key}))), ec);
        lines.add(Format(has_cover ? kCover : kUnknownCover,
                         {first.year, first.file_key, layout::issue_file_extension(session.issue_files)}));
    }

    // An issue's rows share their year and number: the start of their links
    // is made once for each run of equal ones.
    std::string link_start;
    const TMyContent* link_row = nullptr;
    int prev_level = -1;
    tree.walk([&](const VolumeTree::Node& node) {
        // A node whose row lies outside `rows` writes nothing and leaves prev_level unchanged.
        if (node.row >= rows.size()) return;
        const int level = node.level;
        // prev_level starts at -1, so the first node at level 0 opens one <ul>; going from level 2
        // to level 0 closes two.
        for (int k = prev_level; k < level; ++k) lines.add("<ul>");
        for (int k = level; k < prev_level; ++k) lines.add("</ul>");

        // archive: <li><a href="year/filekey.djvu#page">text</a></li>
        // bookmarks: <li><a href="#page">text</a></li>
        const TMyContent& row = rows[node.row];
        std::string line;
        line.reserve(64 + row.rubric.size() + row.author.size() + row.title.size() + node.group.size());
        if (archive_mode) {
            // The link start is rebuilt only when year or number differ from those of the row that
            // last built it.
            if (!link_row || link_row->year != row.year || link_row->number != row.number) {
                link_start.assign("<li><a href=\"");
                link_start += row.year;
                link_start += '/';
                append_issue_file_key(link_start, row.year, row.number);
                link_start += layout::issue_page_link(session.issue_files);
                link_row = &row;
            }
            line += link_start;
        } else {
            line += "<li><a href=\"#";
        }
        line += row.page;
        line += "\">";
        append_entry_text(line, row, node.group, level, archive_mode, session.debug_mode);
        line += "</a></li>";
        lines.add(std::move(line));
        prev_level = level;
    });
    // Closes the prev_level + 1 lists still open; when no node was written, prev_level is -1 and
    // nothing is closed.
    for (int k = 0; k <= prev_level; ++k) lines.add("</ul>");

    // `out` grows by doubling: reserving the exact size for every issue
    // would move all the lines already there each time.
    for (auto& line : lines.lines()) out.add(std::move(line));
}

bool is_checking_format(std::string_view html) {
    std::size_t start = 0;
    while (start < html.size()) {
        std::size_t end = html.find('\n', start);
        if (end == std::string_view::npos) end = html.size();
        std::string_view line = html.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        // An rfind at position 0 is a prefix test: only list-item lines are examined.
        if (line.rfind("<li><a href=\"", 0) != 0) continue;
        if (line.find("<font color=red> - сборная рубрика</font></a></li>") != std::string_view::npos) return true;
        const std::size_t page = line.rfind("(стр. ");
        if (page != std::string_view::npos && line.ends_with(")</a></li>")) return true;
        if (page != std::string_view::npos && line.ends_with("</font>\")</a></li>") &&
            line.find(", связь \"<font color=red>", page) != std::string_view::npos)
            return true;
    }
    return false;
}

void Local_Content_Create(Session& session) {
    // A fresh IssueVolumes, so the issues read here serve this call only.
    IssueVolumes volumes;
    create_local_content(session, volumes);
}

void create_local_content(Session& session, IssueVolumes& volumes) {
    Ui& ui = *session.ui;
    // Without a contents workbook no file is written.
    if (!session.content_book) {
        ui.set_status("Готово");
        return;
    }
    Load_Composite_Rubriks(session);

    std::error_code ec;
    // The error_code overload keeps a failure to create the folder from throwing here.
    std::filesystem::create_directories(session.file("bookmarks"), ec);

    const auto& issues = session.issue_list.items();
    ui.progress_setup(Ui::Bar::Local, 0, static_cast<int>(issues.size()));
    // When the loop ends normally, the step leaves the last issue's rows in
    // session.volume_content.
    VolumeStep step(session, volumes);
    for (const std::string& key : issues) {
        // The bar steps once for every issue, including skipped ones, so it reaches issues.size().
        ui.progress_step(Ui::Bar::Local);
        const std::string file_key = layout::file_key(key);
        // The key comes from the workbook: one that could leave the folder or
        // reach into a command line is never used as a file name.
        if (!layout::is_safe_key(file_key)) {
            // The error has no row to point at, so year, number and page are placeholder dashes.
            session.Add_Error("----", "--", "---", layout::unsafe_key_message(file_key));
            continue;
        }
        ui.set_status(Format("Создание закладок для %s.djvu...", {file_key}));
        ui.process_events();

        const IssueVolumes::Volume& v = step.volume(key);
        LineList page;
        // Always the bookmarks format; session.debug_mode can still switch its entries to the
        // checking format.
        Write_Volume_Content(session, v.rows, v.tree, false, page);
        // disk_name converts the cp1251 file key to the UTF-8 spelling the file system uses.
        page.save(session.file("bookmarks") / disk_name(file_key + ".htm"));
    }
    ui.set_status("Готово");
}

}  // namespace ogl
