// Excel 5.0/95 workbooks (BIFF5 and BIFF7, the "Book" stream of a compound
// file): read into the model, texts converted from the code page that the
// CODEPAGE record names. The model is saved as BIFF8 like any .xls book.
#pragma once

#include <string_view>

#include "spreadsheet/book.h"

namespace ogl::sheet::xls {

// Whether a workbook stream starts with a BIFF5/BIFF7 workbook BOF.
bool is_biff5_stream(std::string_view stream);

// Reads a BIFF5/BIFF7 workbook stream into an empty book: sheet names,
// cells (LABEL, RSTRING, NUMBER, RK, MULRK, BOOLERR, the results of
// FORMULA records) with their formats, the column widths, row heights and
// window settings of each sheet, and the workbook-level names that refer to
// one range of one sheet. The formatting records are kept in BIFF8's layout
// (BookState), so that a save writes them. Throws SheetError naming what is
// wrong.
void read_biff5_workbook(Book& book, std::string_view stream);

}  // namespace ogl::sheet::xls
