// "all_content.htm": the contents of the whole archive on one page. A table
// of years by issue numbers whose cells jump to the issues, one section per
// year with the covers of its issues, then every issue's contents, newest
// first.
#pragma once

#include "common/lines.h"
#include "issue/issue_volumes.h"
#include "session/session.h"

namespace ogl {

// The head of the page: the year table and the cover sections, for the
// issues of session.issue_list. Issue keys that do not read as a year and a
// number are reported to the error log ("----", "--", "---") and left out.
LineList Write_Content_Head(Session& session);

// Writes "all_content.htm": the head, then the section of every issue of the
// list from the last to the first. The preview is asked to show the page at
// the end, also after a failure; an issue that cannot be loaded ends the step
// with its error and leaves the page empty.
void All_Content_Create(Session& session);
// The same, taking each issue from `volumes` (shared with the other steps of
// a build).
void create_all_content(Session& session, IssueVolumes& volumes);

}  // namespace ogl
