#include "spreadsheet/xls/biff.h"

namespace ogl::sheet::xls {
std::string write_workbook(const Book&) { throw SheetError("saving .xls is not supported yet"); }
}  // namespace ogl::sheet::xls
