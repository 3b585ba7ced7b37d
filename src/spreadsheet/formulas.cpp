/*
 * Digests the cells of a formula group's range so that a save can tell whether the range still
 * holds what was read. take_area_digest runs once per group after the sheet is read, charging each
 * range's cell count against one budget shared by the sheet's groups; group_unchanged digests the
 * range again at save time and compares.
 */
#include "spreadsheet/formulas.h"

#include <algorithm>

namespace ogl::sheet {

std::uint64_t area_digest(const Sheet& sheet, const wb::Range& area) {
    // FNV-1a over each cell that holds a value or a format: its place, kind,
    // value and format.
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            h ^= p[i];
            h *= 1099511628211ull;
        }
    };
    // Only stored rows and columns are visited, and empty cells of style 0 are skipped, so an
    // unstored cell and an empty unstyled one digest alike.
    const int last_row = std::min(area.last_row, sheet.stored_rows());
    for (int r = area.first_row; r <= last_row; ++r) {
        const auto& row = sheet.stored_row(r);
        const int last_col = std::min(area.last_col, static_cast<int>(row.size()));
        for (int c = area.first_col; c <= last_col; ++c) {
            const Cell& cell = row[static_cast<std::size_t>(c - 1)];
            if (cell.value.is_empty() && cell.style == 0) continue;
            const auto kind = static_cast<unsigned char>(cell.value.kind());
            const double number = cell.value.number_value();
            const std::size_t text_size = cell.value.text_value().size();
            // The place goes in, so the same content moved to another cell changes the digest; the
            // text length goes in before the text bytes.
            mix(&r, sizeof r);
            mix(&c, sizeof c);
            mix(&kind, 1);
            mix(&number, sizeof number);
            mix(&text_size, sizeof text_size);
            mix(cell.value.text_value().data(), text_size);
            mix(&cell.style, sizeof cell.style);
        }
    }
    return h;
}

void take_area_digest(const Sheet& sheet, FormulaGroup& group, long long& budget) {
    if (!group.area) return;
    const wb::Range& area = *group.area;
    // A 100×200 range costs 20000 cells; once the budget goes below zero, this group and every
    // later one with a range is not whole and gets no digest.
    budget -= static_cast<long long>(area.row_count()) * area.col_count();
    if (budget < 0) group.whole = false;
    if (group.whole) group.digest = area_digest(sheet, area);
}

bool group_unchanged(const Sheet& sheet, const FormulaGroup& group) {
    // A group without a range depends only on `whole`.
    return group.whole && (!group.area || area_digest(sheet, *group.area) == group.digest);
}

}  // namespace ogl::sheet
