// Puts the sheets of the open contents workbook into their canonical row
// order with the spreadsheet's sort (all keys ascending, letter case ignored):
//
//   "Содержание"      G, F, D  header row stays   "Не могу отсортировать статьи!"
//   "Авторы"          A, B, C                     "Не могу отсортировать авторов!"
//   "Рубрики"         A, B, C                     "Не могу отсортировать рубрики!"
//   "Авторы (свод)"   D, E, F                     "Не могу отсортировать свод авторов!"
//   "Рубрики (свод)"  E, A, F                     "Не могу отсортировать свод рубрик!"
//
// In check mode only "Содержание" is sorted. Nothing happens without an open
// contents workbook. The workbook is not saved here.
#pragma once

#include "session/session.h"

namespace ogl {

// Throws StageError with the sheet's message when its sort fails (the sheets
// before it stay sorted, the ones after it are left alone); a missing sheet
// fails when it is fetched, with the spreadsheet's own wb::SheetError.
void Sort_Content_Book(Session& session);

}  // namespace ogl
