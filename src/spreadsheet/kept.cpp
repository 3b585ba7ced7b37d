/*
 * Decides whether a cell still holds what it held when read, and builds the keys by which defined
 * names are told apart.
 */
#include "spreadsheet/kept.h"

#include "common/cp1251.h"

namespace ogl::sheet {

CellOrigin origin_of(const Cell* cell) {
    if (!cell) return {};
    return CellOrigin{cell->value, cell->style};
}

bool cell_unchanged(const Sheet& sheet, const CellAt& at, const CellOrigin& origin) {
    const Cell* cell = sheet.cell(at.first, at.second);
    // A cell never stored counts as unchanged only if it was read empty with style 0.
    if (!cell) return origin.value.is_empty() && origin.style == 0;
    return cell->value == origin.value && cell->style == origin.style;
}

std::string name_key(std::string_view scope, std::string_view name, const std::string* exact_utf8) {
    std::string key(scope);
    key += '!';
    // An exact spelling gets a leading \x01 byte and keeps its letter case; other keys, scope
    // included, are uppercased whole.
    if (exact_utf8) return "\x01" + key + *exact_utf8;
    key += name;
    return cp1251::upper(key);
}

bool file_name_goes_back(const Book& book, std::string_view key, bool scope_present) {
    if (!scope_present) return false;
    // Only workbook-scope keys of the model's names are compared here.
    for (const Name& n : book.names())
        if (name_key("", n.name) == key) return false;
    return true;
}

}  // namespace ogl::sheet
