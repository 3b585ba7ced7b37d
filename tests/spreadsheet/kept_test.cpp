// The one rule for what goes back from a file into its saved copy (kept.h,
// formulas.h): a formula with a cell that holds what it held when read and
// its group whole, a name of the file while its scope is there and the model
// has not taken its identity. The .xls and .xlsx writers both serialise
// these decisions.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "spreadsheet/formulas.h"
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

// A sheet read with A1 a formula of its own, B1:B3 one shared formula, C1
// an array formula filling C1:C2 (C2 its result, no formula), D1 a formula
// of its own; the format writes back what each formula carries (its name).
TEST(Kept, AFormulaGoesBackWithItsWholeGroup) {
    using Formulas = KeptFormulas<std::string, std::string>;
    struct Case {
        const char* what;
        std::function<void(Sheet&, Formulas&)> change;
        std::set<std::string> not_writable;  // formulas and groups the format cannot write back
        std::set<std::string> back;
    };
    const std::set<std::string> all = {"A1", "B1", "B2", "B3", "C1", "D1"};
    const Case cases[] = {
        {"nothing changed", [](Sheet&, Formulas&) {}, {}, all},
        {"a cell of its own changed",
         [](Sheet& s, Formulas&) { s.set_value(1, 1, wb::Value::number(0)); },
         {},
         {"B1", "B2", "B3", "C1", "D1"}},
        {"a cell of the shared formula changed",
         [](Sheet& s, Formulas&) { s.set_value(3, 2, wb::Value()); },
         {},
         {"A1", "C1", "D1"}},
        {"a cell of the shared formula formatted anew",
         [](Sheet& s, Formulas&) { s.set_cell(2, 2, Cell::number(3, 7)); },
         {},
         {"A1", "C1", "D1"}},
        {"a result of the array changed",
         [](Sheet& s, Formulas&) { s.set_value(2, 3, wb::Value::number(0)); },
         {},
         {"A1", "B1", "B2", "B3", "D1"}},
        {"a value written beside the array",
         [](Sheet& s, Formulas&) { s.set_value(3, 3, wb::Value::number(0)); },
         {},
         all},
        {"the shared formula incomplete in the file",
         [](Sheet&, Formulas& f) { f.break_group(0); },
         {},
         {"A1", "C1", "D1"}},
        {"a formula of its own the format cannot write",
         [](Sheet&, Formulas&) {},
         {"D1"},
         {"A1", "B1", "B2", "B3", "C1"}},
        {"a cell of the shared formula the format cannot write", [](Sheet&, Formulas&) {}, {"B2"}, {"A1", "C1", "D1"}},
        {"the array's own part the format cannot write",
         [](Sheet&, Formulas&) {},
         {"array"},
         {"A1", "B1", "B2", "B3", "D1"}},
        {"an array over more cells than the model follows",
         [](Sheet& s, Formulas& f) {
             f.groups[1].area = wb::Range{{}, 1, 3, Sheet::kMaxRows, Sheet::kMaxCols};
             f.take_area_digests(s);
         },
         {},
         {"A1", "B1", "B2", "B3", "D1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Book book;
        Sheet& s = book.add_sheet("S");
        Formulas kept;
        kept.add_group();
        kept.groups[0].file = "shared";
        kept.add_group();
        kept.groups[1].file = "array";
        kept.groups[1].area = wb::Range{{}, 1, 3, 2, 3};
        auto read = [&](int row, int col, double value, int group) {
            s.set_cell(row, col, Cell::number(value, 15));
            kept.cells[{row, col}] = {origin_of(s.cell(row, col)), group, wb::cell_address(row, col)};
        };
        read(1, 1, 1, -1);
        for (int r = 1; r <= 3; ++r) read(r, 2, r * 2, 0);
        read(1, 3, 5, 1);
        s.set_cell(2, 3, Cell::number(6, 15));
        read(1, 4, 7, -1);
        kept.take_area_digests(s);
        c.change(s, kept);
        auto writable = [&](const CellAt&, const Formulas::Formula& f) { return !c.not_writable.count(f.file); };
        auto group_writable = [&](std::size_t, const Formulas::Group& g) { return !c.not_writable.count(g.file); };
        std::set<std::string> back;
        for (const auto& [at, f] : formulas_going_back(s, kept, writable, group_writable)) {
            EXPECT_EQ(f->file, wb::cell_address(at.first, at.second));
            back.insert(f->file);
        }
        EXPECT_EQ(back, c.back);
    }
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
