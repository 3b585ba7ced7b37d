// Checks cells of a book by sheet, row and column against what the stages
// should see of them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/book.h"

namespace ogl::test {

struct Expect {
    const char* sheet;
    int row, col;
    wb::Value value;
};

inline void expect_cells(sheet::Book& book, const std::vector<Expect>& cells) {
    for (const auto& e : cells) {
        sheet::Sheet* s = book.find_sheet(e.sheet);
        ASSERT_NE(s, nullptr) << e.sheet;
        const sheet::Cell* c = s->cell(e.row, e.col);
        const wb::Value got = c ? c->value : wb::Value();
        EXPECT_EQ(got, e.value) << e.sheet << " R" << e.row << "C" << e.col << " got '" << got.as_text() << "'";
    }
}

}  // namespace ogl::test
