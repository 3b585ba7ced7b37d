// The one rule for what goes back from a file into its saved copy (kept.h):
// a formula with a cell that holds what it held when read, a name of the
// file while its scope is there and the model has not taken its identity.
// The .xls and .xlsx writers both serialise these decisions.
#include <gtest/gtest.h>

#include "spreadsheet/kept.h"

namespace ogl::sheet {
namespace {

TEST(Kept, AFormulaGoesBackWhileItsCellIsUnchanged) {
    Book book;
    Sheet& s = book.add_sheet("S");
    s.set_cell(1, 1, Cell::number(4, 15));
    const CellOrigin as_read{wb::Value::number(4), 15};
    struct Case {
        const char* what;
        CellAt at;
        CellOrigin origin;
        bool kept;
    } cases[] = {
        {"as read", {1, 1}, as_read, true},
        {"another value", {1, 1}, {wb::Value::number(5), 15}, false},
        {"another format (a cell moved there by a sort)", {1, 1}, {wb::Value::number(4), 16}, false},
        {"a cell never stored, read empty and plain", {3, 3}, {}, true},
        {"a cell gone that held a value", {3, 3}, as_read, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cell_unchanged(s, c.at, c.origin), c.kept);
    }
    EXPECT_TRUE(cell_unchanged(s, {1, 1}, origin_of(s.cell(1, 1))));
}

TEST(Kept, ANameIsOneNameByScopeAndSpelling) {
    const std::string exact = "\xE6\x97\xA5";  // a character beyond Windows-1251, UTF-8
    EXPECT_EQ(name_key("", "vol_1995_05"), name_key("", "VOL_1995_05"));
    EXPECT_EQ(name_key("", "Итоги"), name_key("", "ИТОГИ"));
    EXPECT_NE(name_key("", "Print_Area"), name_key("Лист1", "Print_Area"));
    EXPECT_NE(name_key("", "?"), name_key("", "?", &exact));

    Book book;
    book.add_sheet("S");
    book.set_name(Name{"Print_Area", wb::Range{"S", 1, 1, 2, 2}, {}});
    struct Case {
        const char* what;
        std::string key;
        bool scope_present;
        bool goes_back;
    } cases[] = {
        {"a sheet-local name", name_key("S", "Print_Area"), true, true},
        {"a sheet-local name of a sheet gone", name_key("T", "Print_Area"), false, false},
        {"a workbook name the model defines anew", name_key("", "PRINT_AREA"), true, false},
        {"a name beyond Windows-1251", name_key("", "?", &exact), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(file_name_goes_back(book, c.key, c.scope_present), c.goes_back);
    }
}

}  // namespace
}  // namespace ogl::sheet
