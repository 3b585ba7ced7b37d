// Reading .xls files written by LibreOffice and by xlwt.
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "common/lines.h"
#include "spreadsheet/engine.h"
#include "spreadsheet/expect_cells.h"
#include "spreadsheet/xls/biff.h"
#include "spreadsheet/xls/xls.h"

namespace ogl::sheet {
namespace {

using test::Expect;
using test::expect_cells;

std::string fixture(const std::string& name) { return std::string(OGL_TEST_DATA) + "/xls/" + name; }

// Joins the kept names as "name@sheet " entries, each with a trailing space, turning the sheet
// back from UTF-8 into Windows-1251 for the comparison. A name with no local sheet gives "name@ ".
// The dynamic_cast throws std::bad_cast if the book's format state is not an xls::BookState.
std::string kept_names(const Book& book) {
    std::string out;
    for (const auto& k : dynamic_cast<const xls::BookState&>(*book.format_state).kept_names)
        out += k.name + "@" + cp1251::from_utf8(k.local_sheet) + " ";
    return out;
}

wb::Value T(const char* t) { return wb::Value::text(t); }
wb::Value N(double n) { return wb::Value::number(n); }

// The xlwt fixture covers text that merely looks numeric, a character outside the code page (read
// as '?'), an empty cell, large and negative numbers, and a boolean, which reads as the number 1.
TEST(XlsRead, XlwtValuesOfEveryKind) {
    auto book = open_book(fixture("xlwt_values.xls"));
    EXPECT_EQ(book->format(), FileFormat::Xls);
    EXPECT_EQ(book->sheet_names(), (std::vector<std::string>{"Данные", "Second"}));
    expect_cells(*book, {
                            {"Данные", 1, 1, T("Автор")},
                            {"Данные", 2, 1, T("Иванов И.И.")},
                            {"Данные", 2, 2, T("05")},  // text that looks like a number stays text
                            {"Данные", 2, 3, N(1995)},
                            {"Данные", 2, 4, N(0.5)},
                            {"Данные", 3, 1, T("Caf? «x»")},  // é is not in the code page
                            {"Данные", 3, 3, N(-7)},
                            {"Данные", 3, 4, N(12.34)},
                            {"Данные", 4, 1, wb::Value()},
                            {"Данные", 4, 3, N(123456789)},
                            {"Данные", 4, 4, N(1e20)},
                            {"Данные", 6, 7, T("far")},
                            {"Данные", 5, 5, N(1)},  // a boolean, as .xlsx reads it
                            {"Second", 1, 1, T("x")},
                            {"Second", 2, 2, N(2.25)},
                        });
    // The cell "far" at row 6, column 7 is the farthest one set, so it fixes both bounds of the
    // used range.
    EXPECT_EQ(book->worksheet("Данные").used_range().last_row, 6);
    EXPECT_EQ(book->worksheet("Данные").used_range().last_col, 7);
}

// Only three workbook-level names count. "calc" is a formula name, so name_range refuses it, yet
// it also shows up among the kept names with an empty sheet.
TEST(XlsRead, LibreOfficeValuesAndNames) {
    auto book = open_book(fixture("lo_values.xls"));
    EXPECT_EQ(book->sheet_names(), (std::vector<std::string>{"Лист1", "Лист2"}));
    expect_cells(*book, {
                            {"Лист1", 1, 1, T("Заголовок")},
                            {"Лист1", 2, 1, T("Статья о ёлках")},
                            {"Лист1", 2, 2, T("05")},
                            {"Лист1", 2, 3, N(1995)},
                            {"Лист1", 3, 3, N(2.5)},
                            {"Лист1", 4, 1, wb::Value()},
                            {"Лист1", 4, 3, N(-3)},
                            {"Лист1", 6, 5, T("далеко")},
                            {"Лист2", 2, 2, N(42)},
                        });
    // Workbook-level names are listed; a formula name shows no range.
    ASSERT_EQ(book->name_count(), 3);
    EXPECT_EQ(book->name_item(1).name, "calc");
    EXPECT_THROW(book->name_range("calc"), SheetError);
    EXPECT_EQ(book->name_item(2).name, "first_block");
    EXPECT_EQ(book->name_item(2).reference, "=Лист1!R2C1:R3C3");
    EXPECT_EQ(book->name_item(3).name, "one_cell");
    EXPECT_EQ(book->name_item(3).reference, "=Лист2!R2C2");
    // Sheet-local and built-in names are kept aside, to be written back.
    EXPECT_EQ(kept_names(*book), "_FilterDatabase@Лист1 calc@ local_one@Лист2 ");
}

TEST(XlsRead, ContentWorkbookWithAllSheets) {
    auto book = open_book(fixture("content.xls"));
    EXPECT_EQ(book->sheet_names(),
              (std::vector<std::string>{"Содержание", "Авторы", "Рубрики", "Авторы (свод)", "Рубрики (свод)",
                                        "Триплеты", "Типы рубрик", "Синонимы", "Сборные рубрики", "Группы рубрик"}));
    // The name vol_1995_05 covers rows 2 to 41 of columns 1 to 7. The second listed name starts
    // right after it, at row 42, and ends at row 51, which is also the last used row that
    // read_used reports.
    const wb::Range r = book->name_range("vol_1995_05");
    EXPECT_EQ(r.sheet, "Содержание");
    EXPECT_EQ(std::make_tuple(r.first_row, r.first_col, r.last_row, r.last_col), std::make_tuple(2, 1, 41, 7));
    EXPECT_EQ(book->name_item(2).reference, "=Содержание!R42C1:R51C7");
    // The block is indexed from 1 and starts at the sheet's first cell, so text(41, 6) is read
    // from row 41, column 6 of "Содержание".
    const wb::Block b = book->worksheet("Содержание").read_used();
    EXPECT_EQ(b.rows(), 51);
    EXPECT_EQ(b.cols(), 7);
    EXPECT_EQ(b.text(2, 2), "05");
    EXPECT_EQ(b.text(41, 6), "Статья 39");
    EXPECT_EQ(book->worksheet("Синонимы").read_used().text(1, 2), "Ёжик");
}

}  // namespace
}  // namespace ogl::sheet
