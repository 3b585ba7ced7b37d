// "all_bookmarks.htm": the outline of the whole archive (the three archive
// documents, every issue of 1990 to 2005 by year, the search program), which
// the batch scripts put into the archive documents as their bookmarks.
#pragma once

#include "common/lines.h"
#include "session/session.h"

namespace ogl {

// The outline's lines; the same on every run, whatever the workbook holds.
LineList archive_bookmarks_lines(layout::IssueFiles files = layout::IssueFiles::Djvu);

// Writes "all_bookmarks.htm" into the application folder.
void All_Bookmarks_Create(Session& session);

}  // namespace ogl
