// The sheets of the contents workbook as the archive pages read them: tables
// indexed by sheet row, whole numbers of cells, and the rows of "Содержание".
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "issue/issue_volumes.h"
#include "session/records.h"
#include "session/session.h"
#include "workbook/workbook.h"

namespace ogl::archive {

// A sheet that does not hold what a page expects (a non-numeric cell in an
// integer column, a row reference outside the loaded rows...). The page turns
// it into its own stage message.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The integer of a cell: a whole number, a text holding one (blanks before
// it allowed, as the spreadsheet's conversion allows), 0 for an empty cell.
// Anything else throws DataError.
int int_cell(const wb::Block& block, int row, int col);
// A text as a whole number, with the same rules; DataError when it is none.
int to_int(std::string_view text);
// The same, answering false instead of throwing.
bool try_to_int(std::string_view text, int& value);

// Reads a sheet's used range in one block (no rows for an empty sheet), sets
// the local progress bar up for its rows and shows the status.
wb::Block load_sheet(Ui& ui, wb::Worksheet& sheet, const char* status);

// Loads a sheet into a table indexed by sheet row (entry 0 empty): `fill`
// makes entry r from row r of the block, stepping the local progress bar.
template <class T, class Fill>
std::vector<T> load_table(Ui& ui, wb::Worksheet& sheet, const char* status, Fill fill) {
    const wb::Block b = load_sheet(ui, sheet, status);
    std::vector<T> table(static_cast<std::size_t>(b.rows()) + 1);
    for (int r = 1; r <= b.rows(); ++r) {
        ui.progress_step(Ui::Bar::Local);
        fill(b, r, table[static_cast<std::size_t>(r)]);
    }
    return table;
}

// Runs the loading of one sheet, naming the sheet in a DataError it raises.
template <class Load>
void on_sheet(const char* sheet_name, Load load) {
    try {
        load();
    } catch (const DataError& e) {
        throw DataError(std::string("лист \"") + sheet_name + "\", " + e.what());
    }
}

// Loads a sheet into a table with load_table, its status naming the sheet,
// and a DataError naming it too.
template <class T, class Fill>
std::vector<T> load_named_sheet(Ui& ui, wb::Worksheet& sheet, const char* sheet_name, Fill fill) {
    std::vector<T> table;
    on_sheet(sheet_name, [&] {
        const std::string status = std::string("Загрузка листа \"") + sheet_name + "\"...";
        table = load_table<T>(ui, sheet, status.c_str(), fill);
    });
    return table;
}

// Loads a sheet of the index ("Авторы", "Рубрики") for the pages, which follow
// only its column B: entry r the row of "Содержание" that row r refers to.
// Column A, the name, is not copied.
inline std::vector<int> load_index_sheet(Ui& ui, wb::Worksheet& sheet, const char* sheet_name) {
    return load_named_sheet<int>(ui, sheet, sheet_name,
                                 [](const wb::Block& b, int r, int& content_row) { content_row = int_cell(b, r, 2); });
}

// Loads a summary sheet ("Авторы (свод)", "Рубрики (свод)", "Триплеты"):
// column A the name, B its first row, C its row count; `more` reads the
// columns after them.
template <class T, class More>
std::vector<T> load_summary_sheet(Ui& ui, wb::Worksheet& sheet, const char* sheet_name, std::string T::*name,
                                  More more) {
    return load_named_sheet<T>(ui, sheet, sheet_name, [&](const wb::Block& b, int r, T& e) {
        e.*name = b.text(r, 1);
        e.first_row = int_cell(b, r, 2);
        e.row_count = int_cell(b, r, 3);
        more(b, r, e);
    });
}

// Checks that index lies in 1..count (a row reference into a loaded table).
void check_row(long long index, std::size_t count, const char* what);

// The rows of "Содержание" indexed by sheet row: entry 0 empty, entry r the
// columns A to G of row r as text.
std::vector<TMyContent> load_contents(const wb::Block& block);
// Loads "Содержание" in one block with its status and progress steps; a sheet
// that does not hold what is expected fails naming the sheet.
std::vector<TMyContent> load_contents_sheet(Ui& ui, wb::Worksheet& contents);

// The rows of "Содержание" for a page: from `shared` when a build shares
// them (the same status and progress steps as loading them), otherwise
// loaded into `own`.
const std::vector<TMyContent>& contents_rows(Session& session, wb::Worksheet& contents, IssueVolumes* shared,
                                             std::vector<TMyContent>& own);

}  // namespace ogl::archive
