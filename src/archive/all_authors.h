// "all_authors.htm": the author index of the whole archive, laid out for
// printing: a navigation table of initial letters with up to seven cells
// each, one section of author names per cell (one or more triplets, the first
// three letters of the surname), and every author's articles, newest first.
// Read from "Содержание", "Авторы", "Авторы (свод)" and "Триплеты".
#pragma once

#include "issue/issue_volumes.h"
#include "session/session.h"

namespace ogl {

// Does nothing when no contents workbook is open. Any failure to read the
// sheets ends the step with "Не могу прочитать данные в массив!", leaving the
// page empty.
void All_Authors_Create(Session& session);
// The same, taking the rows of "Содержание" from `shared` when a build shares
// them (nullptr: read here).
void create_all_authors(Session& session, IssueVolumes* shared);

}  // namespace ogl
