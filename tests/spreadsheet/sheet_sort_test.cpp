#include <gtest/gtest.h>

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
    EXPECT_EQ(sorted({{t("петров"), 3}, {wb::Value(), 1}, {t("ПЕТРОВ"), 3}, {t("12"), 1}, {t("Абрамов"), 9},
                      {wb::Value::number(5), 1}, {t("Петров"), 2}},
                     false),
              (std::vector<std::string>{"5/1", "12/1", "Абрамов/9", "Петров/2", "петров/3", "ПЕТРОВ/3", "/1"}));
    EXPECT_EQ(sorted({{t("А"), 1}, {t("а"), 1}, {t("Б"), 1}}, false),
              (std::vector<std::string>{"А/1", "а/1", "Б/1"}));
    EXPECT_EQ(sorted({{t("Заголовок"), 0}, {t("Яблоко"), 1}, {t("ёлка"), 1}, {t("Елка"), 1}}, true),
              (std::vector<std::string>{"Заголовок/0", "Елка/1", "ёлка/1", "Яблоко/1"}));
}

}  // namespace
}  // namespace ogl::sheet
