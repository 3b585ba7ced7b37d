// The rubric reference lists kept in the session: the composite rubrics
// (sheet "Сборные рубрики") and the rubric groups (sheet "Группы рубрик").
//
// Both loads read their sheet's used range as one block and replace their
// list completely; nothing is merged with an earlier load. Neither guards its
// work: a missing sheet or a failure of the spreadsheet travels to the caller
// as the spreadsheet's own error (wb::SheetError), and the list of the
// previous load is then kept as it was.
#pragma once

#include "session/session.h"

namespace ogl {

// Refills session.composite_rubriks with column A of "Сборные рубрики", one
// entry per row of the used range in row order; empty cells give empty
// entries. Throws StageError "Не могу открыть книгу!" when no contents
// workbook is open.
void Load_Composite_Rubriks(Session& session);

// Rebuilds session.rubriks_groups from "Группы рубрик": element 0 is
// "Другие рубрики" with no members; element c is column c of the used range,
// its caption from row 1 and its members from row 2 down to the first empty
// cell, kept sorted without regard to letter case, duplicates ignored.
// Throws StageError "Не могу открыть книгу!" when no contents workbook is open.
void Load_Rubriks_Types(Session& session);

}  // namespace ogl
