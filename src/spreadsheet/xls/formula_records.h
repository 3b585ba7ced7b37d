// Cell formulas: FORMULA, the STRING record of a text result after it, and
// the SHRFMLA, ARRAY and TABLE records of shared, array and table formulas.
// Reading keeps them in the sheet's SheetFormulas with the value each cell
// was read with; writing asks formulas.h which go back and writes their
// records with the names' tokens renumbered.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "spreadsheet/cell_budget.h"
#include "spreadsheet/xls/biff.h"
#include "spreadsheet/xls/record_reader.h"

namespace ogl::sheet::xls {

class NameWriter;

// Gathers the formulas of a worksheet while its records are read, and
// settles their groups once every cell is in.
class FormulaReader {
public:
    FormulaReader(SheetFormulas& formulas, CellBudget& budget, const Sheet& sheet)
        : formulas_(formulas), budget_(budget), sheet_(sheet) {}

    // A FORMULA record whose cell (row and col 0-based, as the records count
    // them) is read: kept when its tokens are all known, or when it is a cell
    // of a shared, array or table formula.
    void formula(const Record& r, unsigned row, unsigned col);
    // The STRING record with the text result of the formula just read.
    void text_result(const Record& r);
    // A SHRFMLA, ARRAY or TABLE record: its group's own.
    void group(const Record& r);
    // Once every cell of the sheet is read.
    void finish();

private:
    SheetFormulas& formulas_;
    CellBudget& budget_;
    const Sheet& sheet_;
    SheetFormulas::Formula* last_ = nullptr;  // the formula a STRING or group record belongs to
    CellAt last_at_{0, 0};
    std::map<CellAt, int> group_at_;  // the groups by their anchors
};

// The kept formulas of the worksheet being written that go back, with their
// records ready to write.
class FormulaWriter {
public:
    // Plans the formulas of a sheet: those formulas.h says go back, of stored
    // cells within the sheet of the format, whose names are all still there.
    void plan(const Sheet& sheet, const SheetState* st, const NameWriter& names);
    // Whether the cell at `at` (1-based) gets its formula back.
    bool has(const CellAt& at) const { return formulas_.count(at) != 0; }
    // Appends the records of the kept formula of a cell that has one (row
    // and col 0-based, as the records count them; its format `xf`): FORMULA,
    // its group's record, its text result.
    void write(std::string& out, int row, int col, std::uint16_t xf) const;
    // Whether a sheet planned so far had a formula to write back.
    bool any_kept() const { return any_kept_; }

private:
    std::map<CellAt, std::string> formulas_;
    std::map<CellAt, RawRecord> group_records_;
    std::map<CellAt, const std::string*> string_records_;
    bool any_kept_ = false;
};

}  // namespace ogl::sheet::xls
