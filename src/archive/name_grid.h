// The three-column tables of names of the author index and the rubricator.
#pragma once

#include "common/lines.h"

namespace ogl::archive {

// The start of a three-column table of names and its empty cell.
inline constexpr const char* kTableStart =
    "<table class=\"toc\" style=\"font-size=-2\" width=100% cellspacing=0 cellpadding=5><tr class=\"odd\">";
inline constexpr const char* kEmptyCell = "<td class=\"toc\">&nbsp;</td>";

// The filling of the three-column tables of names of the author index and the
// rubricator, with the estimate of the printed height that places the page
// breaks.
struct NameGrid {
    int cells = 0;   // cells in the current table row
    int rows = 0;    // rows closed in the current table
    int height = 0;  // estimated height on the printed page
    bool toggle = false;

    // Before a cell: when the row holds three, closes it and opens the next
    // one in the other shade, adding `row_height`.
    void wrap(LineList& out, int row_height) {
        if (cells != 3) return;
        height += row_height;
        rows += 1;
        cells = 0;
        out.add(toggle ? "</tr><tr class=\"odd\">" : "</tr><tr class=\"even\">");
        toggle = !toggle;
    }
    // Fills the current row up to three cells with empty ones.
    void pad(LineList& out) const {
        for (int c = cells; c < 3; ++c) out.add(kEmptyCell);
    }
    // Closes the current table; the next one starts with a fresh first row.
    void close_table(LineList& out) {
        out.add("</tr></table>");
        cells = 0;
        rows = 0;
        toggle = false;
    }
    // Closes the current table where the printed page ends.
    void break_page(LineList& out) {
        close_table(out);
        height = 0;
    }
};

}  // namespace ogl::archive
