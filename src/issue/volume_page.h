// The HTML of one issue's contents: the bookmarks file of the issue, or the
// issue's section of the cumulative contents page; and the writing of the
// bookmarks files of every issue of the list.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/lines.h"
#include "issue/volume_tree.h"
#include "session/records.h"

namespace ogl {

struct Session;
class IssueVolumes;

// The text of one entry. `group` is the composite rubric of the node (empty
// outside a composite rubric), `level` the node's level; `debug` selects the
// full checking format, otherwise archive_mode picks the coloured (cumulative
// page) or plain (bookmarks file) reader format.
std::string Entry_Text(const TMyContent& row, const std::string& group, int level, bool archive_mode, bool debug);

// Appends the coloured parts of an article that it has: "[rubric] " in blue,
// "(author) — " in green, then "title ".
void append_article_parts(std::string& out, const TMyContent& row);

// Appends the lines of the issue in session.volume_content, arranged by
// `tree` (from Build_Volume_Tree), to `out`. archive_mode false: a bookmarks
// file (style-sheet line, nested lists). archive_mode true: a section of the
// cumulative page (heading with anchor "nomer_" + file key, cover picture
// from face/ when it exists, entries linking into year/filekey.djvu).
// Uses session.debug_mode for the checking format and session.app_folder
// to look for the cover.
void Write_Volume_Content(const Session& session, const VolumeTree& tree, bool archive_mode, LineList& out);
// The same for the issue's rows `rows` instead of session.volume_content.
void Write_Volume_Content(const Session& session, std::span<const TMyContent> rows, const VolumeTree& tree,
                          bool archive_mode, LineList& out);

// Whether a bookmarks file was written in the full checking format (check
// mode, or "Режим проверки"): an entry closing with its page in brackets
// "(стр. N)" or "(стр. N, связь ...)", or a composite rubric marked
// " - сборная рубрика". Such a file is for the editors, not for the issue's
// DjVu outline.
bool is_checking_format(std::string_view bookmarks_html);

// The bookmarks file of every issue of session.issue_list:
// app_folder/bookmarks/<file key>.htm, each written in one piece. An issue
// whose file key is not safe as a file name is skipped and reported. Does
// nothing but set the status "Готово" when no contents workbook is open.
void Local_Content_Create(Session& session);
// The same, taking each issue from `volumes` (shared with the other steps of
// a build).
void create_local_content(Session& session, IssueVolumes& volumes);

}  // namespace ogl
