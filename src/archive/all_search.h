// The archive-wide search page: all_search.htm and its data all_search.js,
// written by every build.
//
// One page that works from a folder or a disc, without a server or the
// network: all_search.js holds every article of "Содержание" (year, issue,
// page, rubric, authors, title and the link to its issue file at its page, in
// the build's edition), all_search.htm the form and the script. A query finds
// the articles whose title, authors or rubric hold a word beginning with each
// word of the query (letter case and ё/е ignored), optionally within a range
// of years, newest first. "all_search.htm?q=..." opens with the query run.
//
// Unlike the other pages both files are UTF-8 (the page says so): a browser's
// script takes its data in that encoding. Texts of the workbook come without
// their markup (tags dropped, entities decoded); the page escapes what it shows.
#pragma once

#include <string>
#include <vector>

#include "issue/issue_volumes.h"
#include "session/session.h"

namespace ogl {

// The text of all_search.js for the rows of "Содержание" (entry 0 unused).
std::string search_data_script(const std::vector<TMyContent>& rows, layout::IssueFiles files);

// The text of all_search.htm.
std::string search_page();

// Writes all_search.htm and all_search.js into the application folder: from
// the rows the build read already, or reading "Содержание" itself.
void All_Search_Create(Session& session, IssueVolumes& volumes);
void All_Search_Create(Session& session);

}  // namespace ogl
