// The collection stage: gathers the issue workbooks chosen by the user into
// the sheet "Содержание" of the contents workbook.
#pragma once

#include "session/session.h"

namespace ogl {

// The question asked at every run (yes turns interpolation on).
inline constexpr const char* kInterpolationCaption = "Выбор способа обработки XLS файлов";
inline constexpr const char* kInterpolationQuestion =
    "Использовать интерполяцию года-номера-ответственного по первой статье в файлах?";

// Asks for the issue workbooks (ui->choose_files(app_folder, true); nothing
// happens when none is chosen) and the interpolation question, reads the sheet
// "Содержание" of every workbook (row 1 is a header, columns 1 to 8 are the
// fields), cleans and checks every row (Clean_Text, Pad_Number,
// Normalize_Integer, Check_Row), then replaces every row of the contents
// workbook's "Содержание" below its kept header with the rows read (a row
// without a page stays blank), sorts the workbook and saves it.
//
// With interpolation the issue number, year and responsible of every row are
// those of the workbook's first article row.
//
// A cell read whose text holds characters Windows-1251 lacks gives "?" for
// each of them, and one error-log entry naming its column, the file and the
// row. A text longer than a cell of the contents workbook's format holds
// (32767 characters for .xls) is cut to that length, with such an entry too.
//
// Every input is read before the contents workbook is touched: a workbook that
// cannot be opened or read (not a workbook, no sheet "Содержание", fewer than
// eight columns, no article row with interpolation) throws StageError
// "Не могу открыть книгу!" and leaves the contents workbook as it was, in
// memory and on disk. Without an open contents workbook the stage refuses to
// start with the same message. A failure to write, sort or save ends the
// stage with StageError; the workbook is then not saved.
void btn_Collect_DataClick(Session& session);

}  // namespace ogl
