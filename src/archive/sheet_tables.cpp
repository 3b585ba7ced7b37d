/*
 * Turns the cells of the contents workbook into the integers and rows the archive pages use.
 * load_sheet reads a whole used range at once. int_cell, to_int and try_to_int share one integer
 * rule. load_contents_sheet and contents_rows hand out the rows of "Содержание", loading them or
 * taking them from IssueVolumes. Failures are raised as DataError, which on_sheet prefixes with
 * the sheet's name.
 */
#include "archive/sheet_tables.h"

#include <cmath>
#include <limits>

#include "common/format.h"
#include "common/integers.h"
#include "issue/load_volume.h"

namespace ogl::archive {

bool try_to_int(std::string_view text, int& value) {
    // A number typed into a cell may have spaces before it.
    const auto n = parse_int(text, IntegerRules{.sign = true, .leading_spaces = true, .max_digits = 0});
    if (n) value = *n;
    return n.has_value();
}

int to_int(std::string_view text) {
    int value = 0;
    if (!try_to_int(text, value)) throw DataError("не целое число: \"" + std::string(text) + "\"");
    return value;
}

std::vector<TMyContent> load_contents_sheet(Ui& ui, wb::Worksheet& contents) {
    std::vector<TMyContent> rows;
    on_sheet("Содержание", [&] {
        const wb::Block b = load_sheet(ui, contents, "Загрузка листа \"Содержание\"...");
        rows = load_contents(b);
        // The block is read and converted in one go, so the progress steps come afterwards, one
        // per row, only to fill the bar.
        for (int r = 1; r <= b.rows(); ++r) ui.progress_step(Ui::Bar::Local);
    });
    return rows;
}

const std::vector<TMyContent>& contents_rows(Session& session, wb::Worksheet& contents, IssueVolumes* shared,
                                             std::vector<TMyContent>& own) {
    if (!shared) {
        own = load_contents_sheet(*session.ui, contents);
        return own;
    }
    Ui& ui = *session.ui;
    const std::vector<TMyContent>& rows = shared->contents(session);
    // Entry 0 of the rows is unused, so a vector of 121 entries gives 120 steps, the same as
    // loading a sheet of 120 rows.
    const int count = static_cast<int>(rows.size()) - 1;
    ui.progress_setup(Ui::Bar::Local, 0, count);
    ui.set_status("Загрузка листа \"Содержание\"...");
    for (int r = 1; r <= count; ++r) ui.progress_step(Ui::Bar::Local);
    return rows;
}

wb::Block load_sheet(Ui& ui, wb::Worksheet& sheet, const char* status) {
    wb::Block block = sheet.read_used();
    // An empty sheet still has a used range of its one empty cell A1: it
    // holds no rows.
    if (block.blank()) block = wb::Block();
    ui.progress_setup(Ui::Bar::Local, 0, block.rows());
    ui.set_status(status);
    return block;
}

int int_cell(const wb::Block& block, int row, int col) {
    // Cells outside the block read as 0, like empty ones.
    if (row < 1 || row > block.rows() || col > block.cols()) return 0;
    const wb::Value& v = block.at(row, col);
    if (v.is_empty()) return 0;
    if (v.is_number()) {
        const double d = v.number_value();
        // For example, 7.0 gives 7, while 2.5 or 3e10 throws. A text cell such as " 12" goes to
        // try_to_int below and gives 12.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > std::numeric_limits<int>::max())
            throw DataError(Format("строка %d, столбец %d: не целое число (%s)", {row, col, v.as_text()}));
        return static_cast<int>(d);
    }
    int value = 0;
    if (!try_to_int(v.text_value(), value))
        throw DataError(Format("строка %d, столбец %d: не целое число (\"%s\")", {row, col, v.text_value()}));
    return value;
}

void check_row(long long index, std::size_t count, const char* what) {
    // The index is a long long, so a zero or negative reference fails here rather than wrapping in
    // the size_t comparison: 0 throws with any count.
    if (index < 1 || static_cast<std::size_t>(index) > count)
        throw DataError(Format("строка %s вне листа %s", {std::to_string(index), what}));
}

std::vector<TMyContent> load_contents(const wb::Block& block) {
    // Sized rows()+1 so that entry r is block row r; entry 0 stays default-constructed.
    std::vector<TMyContent> rows(static_cast<std::size_t>(block.rows()) + 1);
    for (int r = 1; r <= block.rows(); ++r) rows[static_cast<std::size_t>(r)] = content_row(block, r);
    return rows;
}

}  // namespace ogl::archive
