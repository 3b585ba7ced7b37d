#include <gtest/gtest.h>

#include <functional>

#include "spreadsheet/book.h"

namespace ogl::sheet {
namespace {

// Column A of a sheet sorted on A then B, as "A/B" texts.
std::vector<std::string> sorted(const std::vector<std::pair<wb::Value, int>>& rows, bool header) {
    Book book;
    Sheet& s = book.add_sheet("Лист");
    for (std::size_t r = 0; r < rows.size(); ++r) {
        s.set_value(static_cast<int>(r) + 1, 1, rows[r].first);
        s.set_value(static_cast<int>(r) + 1, 2, wb::Value::number(rows[r].second));
    }
    s.sort(wb::SortSpec{1, 2, 0, header});
    std::vector<std::string> out;
    const wb::Block b = s.read_used();
    for (int r = 1; r <= b.rows(); ++r) out.push_back(b.text(r, 1) + "/" + b.text(r, 2));
    return out;
}

wb::Value t(const char* s) { return wb::Value::text(s); }

TEST(SheetSort, NumbersThenTextsIgnoringCaseThenEmpties) {
    // Equal keys keep their order; an already sorted sheet stays as it is.
    EXPECT_EQ(sorted({{t("петров"), 3},
                      {wb::Value(), 1},
                      {t("ПЕТРОВ"), 3},
                      {t("12"), 1},
                      {t("Абрамов"), 9},
                      {wb::Value::number(5), 1},
                      {t("Петров"), 2}},
                     false),
              (std::vector<std::string>{"5/1", "12/1", "Абрамов/9", "Петров/2", "петров/3", "ПЕТРОВ/3", "/1"}));
    EXPECT_EQ(sorted({{t("А"), 1}, {t("а"), 1}, {t("Б"), 1}}, false), (std::vector<std::string>{"А/1", "а/1", "Б/1"}));
    EXPECT_EQ(sorted({{t("Заголовок"), 0}, {t("Яблоко"), 1}, {t("ёлка"), 1}, {t("Елка"), 1}}, true),
              (std::vector<std::string>{"Заголовок/0", "Елка/1", "ёлка/1", "Яблоко/1"}));
}

// Column A of a sheet, top to bottom.
std::vector<std::string> column_a(const Sheet& s) {
    std::vector<std::string> out;
    const wb::Block b = s.read_used();
    for (int r = 1; r <= b.rows(); ++r) out.push_back(b.text(r, 1));
    return out;
}

TEST(SheetSort, SortsAgainAfterEveryKindOfChange) {
    // A sheet sorted once and then changed in any way is sorted anew by the
    // same keys; unchanged, it stays as it is and the book counts as changed.
    struct Case {
        const char* what;
        std::function<void(Sheet&)> change;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Sheet&) {}, {"a", "b", "c"}},
        {"a value", [](Sheet& s) { s.set_value(1, 1, wb::Value::text("d")); }, {"b", "c", "d"}},
        {"a cell", [](Sheet& s) { s.set_cell(4, 1, Cell::text(std::string_view("0"))); }, {"0", "a", "b", "c"}},
        {"a block",
         [](Sheet& s) {
             wb::Block b(1, 1);
             b.set_text(1, 1, "z");
             s.write(2, 1, b);
             s.write(1, 1, wb::Block(1, 1));
         },
         {"c", "z"}},
        {"cleared and refilled",
         [](Sheet& s) {
             s.clear();
             s.set_value(1, 1, wb::Value::text("y"));
             s.set_value(2, 1, wb::Value::text("x"));
         },
         {"x", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book book;
        Sheet& s = book.add_sheet("Лист");
        for (const char* v : {"c", "a", "b"}) s.set_value(s.stored_rows() + 1, 1, wb::Value::text(v));
        s.sort(wb::SortSpec{1, 0, 0, false});
        ASSERT_EQ(column_a(s), (std::vector<std::string>{"a", "b", "c"}));
        c.change(s);
        book.mark_saved();
        s.sort(wb::SortSpec{1, 0, 0, false});
        EXPECT_EQ(column_a(s), c.expected);
        EXPECT_TRUE(book.modified());
    }
}

}  // namespace
}  // namespace ogl::sheet
