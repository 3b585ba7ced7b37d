#include "issue/volume_page.h"

#include <filesystem>
#include <system_error>

#include "common/cp1251.h"
#include "common/format.h"
#include "issue/load_volume.h"
#include "session/session.h"
#include "workbook/layout.h"

#include "index/reference_lists.h"

namespace ogl {

namespace {

constexpr const char* kStyleSheetLine =
    "<LINK REL=\"stylesheet\" TYPE=\"text/css\" HREF=\"all_content.css\" TITLE=\"style\">";
constexpr const char* kSectionHeading =
    "<ul><h1 STYLE=\"{clear: left; PAGE-BREAK-BEFORE: always}\"><a href=\"%1:s/%2:s.djvu\" "
    "name=\"nomer_%2:s\">Тевралин №%0:s, %1:s</a></h1></ul>";
constexpr const char* kCover =
    "<a href=\"%0:s/%1:s.djvu\"><img src=\"face/%1:s.jpg\" align=right hspace=10 border=0></a>";
constexpr const char* kUnknownCover =
    "<a href=\"%0:s/%1:s.djvu\"><img src=\"face/unknown.jpg\" align=right hspace=10 border=0></a>";
constexpr const char* kArchiveEntry = "<li><a href=\"%0:s/%1:s.djvu#%2:s\">%3:s</a></li>";
constexpr const char* kBookmarkEntry = "<li><a href=\"#%s\">%s</a></li>";

// A relative file name made of program text, as the file system spells it
// (UTF-8): "1995г_09.htm".
std::filesystem::path disk_name(const std::string& text) { return std::filesystem::path(cp1251::to_utf8(text)); }

// The full format for checking: every field of the row, link marks in red.
std::string checking_text(const TMyContent& row, const std::string& group, int level) {
    if (!group.empty() && level == 0)
        return Format("[%s] <font color=red> - сборная рубрика</font>", {group});
    std::string text;
    if (!row.rubric.empty()) text += "[<font color=blue>" + row.rubric + "</font>] ";
    if (!row.author.empty()) text += "(<font color=green>" + row.author + "</font>) — ";
    if (!row.title.empty()) text += row.title + " ";
    if (text.empty()) text = "<font color=blue><i>нет информации</i></font> ";
    if (!row.link.empty())
        text += "(стр. " + row.page + ", связь \"<font color=red>" + row.link + "</font>\")";
    else
        text += "(стр. " + row.page + ")";
    return text;
}

// Author and title of an article, coloured or plain: "A — T", "A" or "T".
std::string author_title(const std::string& a, const std::string& t, bool coloured) {
    if (a.empty()) return t;
    if (t.empty()) return coloured ? Format("(<font color=green>%s</font>)", {a}) : a;
    return coloured ? Format("(<font color=green>%s</font>) — %s", {a, t}) : Format("%s — %s", {a, t});
}

std::string bracket(const std::string& rubric, bool coloured) {
    return coloured ? Format("[<font color=blue>%s</font>]", {rubric}) : Format("[%s]", {rubric});
}

// The reader formats: coloured on the cumulative page, plain in bookmarks.
std::string reader_text(const TMyContent& row, const std::string& group, int level, bool coloured) {
    const std::string& r = row.rubric;
    const std::string& a = row.author;
    const std::string& t = row.title;
    if (!group.empty()) {
        if (level == 0) return bracket(group, coloured);
        if (group == r) {
            if (a.empty() && t.empty()) return group;
            return author_title(a, t, coloured);
        }
        const std::string rest = Rubrik_Rest(r, group);
        if (a.empty() && t.empty()) return bracket(rest, coloured);
        if (a.empty()) return Format("%s — %s", {bracket(rest, coloured), t});
        if (coloured) {
            const std::string head = bracket(rest, true) + " " + Format("(<font color=green>%s</font>)", {a});
            return t.empty() ? head : Format("%s — %s", {head, t});
        }
        return t.empty() ? Format("[%s] — %s", {rest, a}) : Format("[%s] — %s — %s", {rest, a, t});
    }
    if (a.empty() && t.empty()) return r.empty() ? std::string("-=*=-") : bracket(r, coloured);
    if (a.empty() && !r.empty()) return Format("%s — %s", {bracket(r, coloured), t});
    return author_title(a, t, coloured);
}

}  // namespace

std::string Entry_Text(const TMyContent& row, const std::string& group, int level, bool archive_mode, bool debug) {
    if (debug) return checking_text(row, group, level);
    return reader_text(row, group, level, archive_mode);
}

void Write_Volume_Content(const Session& session, const VolumeTree& tree, bool archive_mode, LineList& out) {
    const auto& rows = session.volume_content;
    LineList lines;
    if (!archive_mode) {
        lines.add(kStyleSheetLine);
    } else {
        const ContentElement first = rows.empty() ? ContentElement("", "", "", "", "", "", "")
                                                  : ContentElement(rows.front());
        lines.add(Format(kSectionHeading, {first.number_label, first.year, first.file_key}));
        std::error_code ec;
        const bool has_cover =
            std::filesystem::exists(session.file(disk_name(Format("face/%0:s.jpg", {first.file_key}))), ec);
        lines.add(Format(has_cover ? kCover : kUnknownCover, {first.year, first.file_key}));
    }

    int prev_level = -1;
    tree.walk([&](const VolumeTree::Node& node) {
        const NodeRef ref = parse_node_text(node.text);
        if (ref.row < 0 || static_cast<std::size_t>(ref.row) >= rows.size()) return;
        const int level = node.level;
        for (int k = prev_level; k < level; ++k) lines.add("<ul>");
        for (int k = level; k < prev_level; ++k) lines.add("</ul>");

        const TMyContent& row = rows[static_cast<std::size_t>(ref.row)];
        const std::string text = Entry_Text(row, ref.group, level, archive_mode, session.chk_debug_mode);
        if (archive_mode)
            lines.add(Format(kArchiveEntry, {row.year, issue_file_key(row.year, row.number), row.page, text}));
        else
            lines.add(Format(kBookmarkEntry, {row.page, text}));
        prev_level = level;
    });
    for (int k = 0; k <= prev_level; ++k) lines.add("</ul>");

    for (auto& line : lines.lines()) out.add(std::move(line));
}

void Local_Content_Create(Session& session) {
    Ui& ui = *session.ui;
    if (!session.content_book) {
        ui.set_status("Готово");
        return;
    }
    Load_Composite_Rubriks(session);

    std::error_code ec;
    std::filesystem::create_directories(session.file("bookmarks"), ec);

    const auto& issues = session.edt_volumes.items();
    ui.progress_setup(Ui::Bar::Local, 0, static_cast<int>(issues.size()));
    for (const std::string& key : issues) {
        ui.progress_step(Ui::Bar::Local);
        const std::string file_key = layout::file_key(key);
        // The key comes from the workbook: one that could leave the folder or
        // reach into a command line is never used as a file name.
        if (!layout::is_safe_key(file_key)) {
            session.Add_Error("----", "--", "---", layout::unsafe_key_message(file_key));
            continue;
        }
        ui.set_status(Format("Создание закладок для %s.djvu...", {file_key}));
        ui.process_events();

        Load_Volume(session, key);
        const VolumeTree tree = Build_Volume_Tree(session);
        LineList page;
        Write_Volume_Content(session, tree, false, page);
        page.save(session.file("bookmarks") / disk_name(file_key + ".htm"));
    }
    ui.set_status("Готово");
}

}  // namespace ogl
