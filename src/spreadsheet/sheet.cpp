// A sheet's cells: stored row by row, read and written in blocks, cleared.
#include <algorithm>

#include "common/cp1251.h"
#include "spreadsheet/book.h"

namespace ogl::sheet {

// Returns the kept exact UTF-8 spelling when there is one; otherwise it converts name_ from
// Windows-1251.
std::string Sheet::utf8_name() const { return exact_name_ ? *exact_name_ : cp1251::to_utf8(name_); }

// ------------------------------------------------------------------- cells

void Sheet::touch() {
    // A sheet with no owning book changes only its own state.
    if (book_) book_->mark_modified();
}

// Rows are 1-based and ragged. A null result means the cell was never stored, which is not the
// same as being off the sheet.
const Cell* Sheet::cell(int row, int col) const {
    if (row < 1 || col < 1 || row > static_cast<int>(rows_.size())) return nullptr;
    const auto& r = rows_[static_cast<std::size_t>(row - 1)];
    if (col > static_cast<int>(r.size())) return nullptr;
    return &r[static_cast<std::size_t>(col - 1)];
}

void Sheet::store_cell(int row, int col, Cell&& c) {
    // The bounds are checked before changed(), so a refused store leaves the sheet untouched.
    if (row < 1 || col < 1 || row > kMaxRows || col > kMaxCols)
        throw SheetError("Ячейка за пределами листа: строка " + std::to_string(row) + ", столбец " +
                         std::to_string(col));
    changed();
    if (row > static_cast<int>(rows_.size())) {
        // An empty, unstyled cell beyond the stored rows or the row's width adds no storage, so
        // storage ends at the last cell that has a value or a style.
        if (!c.holds_value() && c.style == 0) return;
        rows_.resize(static_cast<std::size_t>(row));
    }
    auto& r = rows_[static_cast<std::size_t>(row - 1)];
    const auto at = static_cast<std::size_t>(col - 1);
    if (at < r.size()) {
        // An existing slot is overwritten even by an empty cell, so the row keeps its width.
        r[at] = std::move(c);
        return;
    }
    if (!c.holds_value() && c.style == 0) return;
    // A new row is usually as wide as the one above it (rows are filled
    // left to right): room for that many cells at once, not one by one.
    if (r.capacity() == 0 && row > 1)
        r.reserve(std::max(static_cast<std::size_t>(col), rows_[static_cast<std::size_t>(row - 2)].size()));
    // Fills the gap with default cells: a row of 2 cells given column 5 grows to 4 cells, and the
    // new cell becomes the fifth.
    if (at > r.size()) r.resize(at);
    r.push_back(std::move(c));
}

void Sheet::set_value(int row, int col, wb::Value value) {
    const Cell* old = cell(row, col);
    // A value the cell already shows leaves it as it was: its exact text,
    // its type and its formula.
    if (old ? old->value == value : value.is_empty()) return;
    Cell c;
    // Only the old style carries over; the new cell has no exact spelling.
    c.style = old ? old->style : 0;
    c.value = std::move(value);
    set_cell(row, col, std::move(c));
}

// Each row is scanned from its right end to its last non-empty value, and styled empty cells do
// not count. Values at C1 and A4 give last_row 4 and last_col 3, and a sheet with no values gives
// 1 and 1.
wb::Range Sheet::used_range() const {
    int last_row = 0;
    int last_col = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const auto& row = rows_[r];
        for (std::size_t c = row.size(); c > 0; --c) {
            if (!row[c - 1].value.is_empty()) {
                last_row = static_cast<int>(r + 1);
                last_col = std::max(last_col, static_cast<int>(c));
                break;
            }
        }
    }
    wb::Range range;
    range.sheet = name_;
    range.last_row = std::max(1, last_row);
    range.last_col = std::max(1, last_col);
    return range;
}

wb::Range Sheet::range(std::string_view address) const {
    const auto [row, col] = wb::parse_cell_address(address);
    return wb::Range{name_, row, col, row, col};
}

wb::Range Sheet::range(std::string_view first, std::string_view last) const {
    auto [r1, c1] = wb::parse_cell_address(first);
    auto [r2, c2] = wb::parse_cell_address(last);
    return wb::Range{name_, std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

// Block positions are 1-based from the range's corner. Cells past the stored rows or a row's width
// keep the block's defaults.
wb::Block Sheet::read(const wb::Range& range) const {
    if (range.first_row < 1 || range.first_col < 1 || range.last_row < range.first_row ||
        range.last_col < range.first_col || range.last_row > kMaxRows || range.last_col > kMaxCols)
        throw SheetError("Диапазон за пределами листа " + name_);
    wb::Block block(range.row_count(), range.col_count());
    const int stop_row = std::min(range.last_row, static_cast<int>(rows_.size()));
    for (int r = range.first_row; r <= stop_row; ++r) {
        const auto& row = rows_[static_cast<std::size_t>(r - 1)];
        const int stop_col = std::min(range.last_col, static_cast<int>(row.size()));
        for (int c = range.first_col; c <= stop_col; ++c)
            block.at(r - range.first_row + 1, c - range.first_col + 1) = row[static_cast<std::size_t>(c - 1)].value;
    }
    return block;
}

// A text cell is lossy when its exact spelling is kept beside the view and the
// view does not give it back.
std::vector<std::pair<int, int>> Sheet::lossy_texts(const wb::Range& range) const {
    // Returns positions relative to the range, as read does, but it clamps the range to the sheet
    // instead of throwing.
    std::vector<std::pair<int, int>> cells;
    const int stop_row = std::min(range.last_row, static_cast<int>(rows_.size()));
    for (int r = std::max(range.first_row, 1); r <= stop_row; ++r) {
        const auto& row = rows_[static_cast<std::size_t>(r - 1)];
        const int stop_col = std::min(range.last_col, static_cast<int>(row.size()));
        for (int c = std::max(range.first_col, 1); c <= stop_col; ++c) {
            const Cell& cell = row[static_cast<std::size_t>(c - 1)];
            if (cell.exact && cell.value.is_text() && cp1251::to_utf8(cell.value.text_value()) != *cell.exact)
                cells.emplace_back(r - range.first_row + 1, c - range.first_col + 1);
        }
    }
    return cells;
}

void Sheet::write(int row, int col, const wb::Block& block) {
    // The whole block is checked first, so a block that would pass the last row or column writes
    // nothing.
    if (row < 1 || col < 1 || row + block.rows() - 1 > kMaxRows || col + block.cols() - 1 > kMaxCols)
        throw SheetError("Блок за пределами листа " + name_);
    // set_value skips cells whose value is unchanged, and the book is marked only once, after all
    // the cells are written.
    for (int r = 1; r <= block.rows(); ++r)
        for (int c = 1; c <= block.cols(); ++c) set_value(row + r - 1, col + c - 1, block.at(r, c));
    touch();
}

void Sheet::clear() {
    // Drops every row, styles included.
    rows_.clear();
    changed();
    touch();
}

}  // namespace ogl::sheet
