// The bound on the memory a workbook's cells may take while a file is read,
// the same for every format: a file that would take more is refused with a
// clear error instead of exhausting memory. A few bytes of a file can claim
// many cells (a styled blank far to the right stores its whole row).
#pragma once

#include "spreadsheet/book.h"

namespace ogl::sheet {

// The most cell slots a workbook may occupy in memory: each row is stored up
// to its last cell, some 56 bytes a slot.
constexpr long long kMaxCellSlots = 8ll * 1024 * 1024;

// The slots a workbook being read has taken.
class CellBudget {
public:
    // Counts what storing a cell at (row, col), 1-based, adds to `sheet`
    // (the slots from the row's last stored cell on); throws SheetError when
    // the workbook goes beyond kMaxCellSlots. A cell that is not stored (empty,
    // style 0) takes none.
    void take(const Sheet& sheet, int row, int col, const Cell& cell) {
        if (!cell.holds_value() && cell.style == 0) return;
        const int have = row <= sheet.stored_rows() ? static_cast<int>(sheet.stored_row(row).size()) : 0;
        if (col > have) add(col - have, sheet);
    }
    // Counts `n` slots more of what `sheet` keeps.
    void add(long long n, const Sheet& sheet) {
        used_ += n;
        if (used_ > kMaxCellSlots) too_many(sheet);
    }
    long long used() const { return used_; }

private:
    [[noreturn]] static void too_many(const Sheet& sheet);
    long long used_ = 0;
};

}  // namespace ogl::sheet
