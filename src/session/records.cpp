/*
 * Builds a TMyContent from one row of a block, copying columns A to G as text. It also keeps
 * rubric group members in a sorted vector searched by bisection. Adding and lookup both use
 * collate_compare, so they agree on one order and one equality.
 */
#include "session/records.h"

#include "workbook/layout.h"

#include <algorithm>

#include "common/collate.h"

namespace ogl {

namespace {

// The cell as Block::text gives it, written into `out` (empty): a text is
// copied once, with no temporary in between.
void cell_text(const wb::Block& block, int row, int col, std::string& out) {
    // A row outside the block or a column past its last leaves the field empty.
    if (row < 1 || row > block.rows() || col > block.cols()) return;
    const wb::Value& v = block.at(row, col);
    // Texts are copied and numbers are turned into text by as_text; any other value, an empty cell
    // included, leaves the field empty.
    if (v.is_text())
        out = v.text_value();
    else if (v.is_number())
        out = v.as_text();
}

}  // namespace

TMyContent content_row(const wb::Block& block, int row) {
    TMyContent c;
    cell_text(block, row, layout::kColRubric, c.rubric);
    cell_text(block, row, layout::kColAuthor, c.author);
    cell_text(block, row, layout::kColTitle, c.title);
    cell_text(block, row, layout::kColPage, c.page);
    cell_text(block, row, layout::kColLink, c.link);
    cell_text(block, row, layout::kColNumber, c.number);
    cell_text(block, row, layout::kColYear, c.year);
    return c;
}

void rubriks_group_element::add_member(std::string name) {
    // lower_bound finds the first member not ordered before name: where an equal member would sit,
    // and where inserting keeps the order.
    auto it = std::lower_bound(members.begin(), members.end(), name,
                               [](const std::string& a, const std::string& b) { return collate_compare(a, b) < 0; });
    if (it != members.end() && collate_compare(*it, name) == 0) return;
    members.insert(it, std::move(name));
}

bool rubriks_group_element::has_member(std::string_view name) const {
    auto it = std::lower_bound(members.begin(), members.end(), name,
                               [](const std::string& a, std::string_view b) { return collate_compare(a, b) < 0; });
    // A hit at the bound must still compare equal; otherwise the bound is only the insertion
    // point.
    return it != members.end() && collate_compare(*it, name) == 0;
}

}  // namespace ogl
