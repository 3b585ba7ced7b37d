// "all_rubriks.htm": the rubricator, laid out for printing: a table of the
// rubric groups, the rubric names by group and alphabetically under letter
// headings, and for every rubric its articles (newest first) or a table of
// the years and issues that hold it. Read from "Содержание", "Рубрики" and
// "Рубрики (свод)", with the group names loaded into the session.
#pragma once

#include "issue/issue_volumes.h"
#include "session/session.h"

namespace ogl {

// Does nothing when no contents workbook is open. Any failure to read the
// sheets ends the step with "Не могу прочитать данные в массив!", leaving the
// page empty.
void All_Rubriks_Create(Session& session);
// The same, taking the rows of "Содержание" from `shared` when a build shares
// them (nullptr: read here).
void create_all_rubriks(Session& session, IssueVolumes* shared);

}  // namespace ogl
