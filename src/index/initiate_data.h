// The index build, the second stage: from the sorted sheet "Содержание" it
// makes one issue range name per issue ("vol_" + issue key, rows of the issue,
// columns 1 to 7), refills the issue list, and in build mode writes the index
// sheets "Авторы" and "Рубрики" (reporting malformed author names to the error
// log, once per row) and the summary sheets "Авторы (свод)", "Рубрики (свод)"
// and "Триплеты"; then it saves the workbook.
//
// In check mode only "Содержание" is sorted and only the names and the issue
// list are rebuilt; no row is parsed and nothing is reported.
//
// Failures:
// - no contents workbook open: nothing happens;
// - the first sort and the loading of the rubric groups report their own
//   errors, before anything of the run has happened;
// - any later failure ends the run with StageError "Не могу прочитать данные!".
//   Before the names are touched (clearing the derived sheets, reading
//   "Типы рубрик" and "Синонимы") the workbook is not saved; after that the
//   workbook is saved as far as the run had come, and only then the error is
//   raised (a failing save is reported the same way). The error's detail
//   carries the spreadsheet's own reason.
#pragma once

#include "session/session.h"

namespace ogl {

void Initiate_Data(Session& session);

}  // namespace ogl
