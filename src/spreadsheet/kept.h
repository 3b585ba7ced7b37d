// What the model keeps of a file beyond what its cells show, and the one rule
// for when that goes back into the file on saving. The file formats capture
// it on reading and serialise the decisions made here; neither format decides
// on its own.
//
// A formula the file gave a cell goes back while the cell still shows the
// value and has the format it was read with: a cell the stages wrote, cleared
// or sorted elsewhere gets its value written instead. A cell of a shared,
// array or table formula goes back only with its whole group (formulas.h).
//
// A defined name is one name to the applications by its scope and its
// spelling, letter case aside within Windows-1251 (name_key). A name the file
// had beyond the model's list (sheet-local, built-in, or spelt beyond
// Windows-1251) goes back while its scope is there and no name of the model
// has taken its identity.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "spreadsheet/book.h"

namespace ogl::sheet {

// A cell's place as the model addresses cells: 1-based (row, column).
using CellAt = std::pair<int, int>;

// What a cell held when its file was read.
struct CellOrigin {
    wb::Value value;
    std::uint32_t style = 0;
};

// The origin of a cell as it is now (a cell never stored: empty, style 0).
CellOrigin origin_of(const Cell* cell);
// Whether the cell at `at` still holds what it held when read: the one rule
// for keeping a formula with its cell.
bool cell_unchanged(const Sheet& sheet, const CellAt& at, const CellOrigin& origin);

// The identity of a defined name: `scope` the sheet's own (UTF-8) name of a
// sheet-local name, "" for the workbook; `name` the stages' Windows-1251
// spelling, or `exact_utf8` when that spelling loses characters (then the
// exact spelling counts, letter case too).
std::string name_key(std::string_view scope, std::string_view name, const std::string* exact_utf8 = nullptr);
// Whether a name the file had beyond the model's list goes back: its scope
// is still there and no workbook name of the model has its identity.
bool file_name_goes_back(const Book& book, std::string_view key, bool scope_present);

}  // namespace ogl::sheet
