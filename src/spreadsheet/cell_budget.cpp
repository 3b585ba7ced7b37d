/*
 * Raises the error that refuses a workbook beyond its cell budget, naming the sheet.
 */
#include "spreadsheet/cell_budget.h"

namespace ogl::sheet {

void CellBudget::too_many(const Sheet& sheet) {
    throw SheetError("лист \"" + sheet.name() + "\": в книге слишком много ячеек");
}

}  // namespace ogl::sheet
