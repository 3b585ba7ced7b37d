// The embedded engine's workbook model: values, used range, block read and
// write, clear, sort order and defined names.
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "spreadsheet/book.h"

using namespace ogl;
using ogl::sheet::Book;
using ogl::wb::Block;
using ogl::wb::Value;

namespace {

Value T(const char* s) { return Value::text(s); }
Value N(double d) { return Value::number(d); }

// A one-column block of values.
Block column(const std::vector<Value>& values) {
    // Builds a block as many rows high as there are values, one column wide; block cells count
    // from 1, hence i + 1. For {T("a"), N(1)} the block is 2 by 1 with "a" at (1,1) and 1 at
    // (2,1).
    Block b(static_cast<int>(values.size()), 1);
    for (std::size_t i = 0; i < values.size(); ++i) b.at(static_cast<int>(i) + 1, 1) = values[i];
    return b;
}

// Reads rows 1 to rows of one column as a single block and returns each cell's text. An empty cell
// gives "", which lets the sort tests list empty cells beside texts.
std::vector<std::string> column_texts(const wb::Worksheet& ws, int col, int rows) {
    const Block b = ws.read(wb::Range{ws.name(), 1, col, rows, col});
    std::vector<std::string> out;
    for (int r = 1; r <= rows; ++r) out.push_back(b.text(r, 1));
    return out;
}

}  // namespace

// Numbers print in their shortest form that reads back the same: -0 prints as "0", 1e20 in
// exponent form, and 2/3 with sixteen digits. A text comes back exactly as given, so "05" keeps
// its leading zero.
TEST(Value, AsText) {
    const std::vector<std::pair<Value, std::string>> cases = {
        {N(12), "12"},
        {N(1995), "1995"},
        {N(0.1), "0.1"},
        {N(-3.5), "-3.5"},
        {N(-0.0), "0"},
        {N(1e20), "1e+20"},
        {N(2.0 / 3), "0.6666666666666666"},
        {T("05"), "05"},
        {T(""), ""},
        {Value(), ""},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(v.as_text(), text);
}

TEST(Value, CopiesAssignmentsAndMovesKeepEachValue) {
    // Copies of a text share its characters: every way of copying, assigning
    // (to itself too) and moving leaves each value what it was given, and a
    // value outlives the one it was copied from.
    const std::string long_text(100, 'x');
    // Every pairing of these six values is tried, including the empty value, the empty text and a
    // text of 100 characters.
    const std::vector<Value> values = {Value(), N(0), N(-2.5), T(""), T("short"), Value::text(long_text)};
    for (const Value& original : values) {
        for (const Value& other : values) {
            SCOPED_TRACE(original.as_text() + " / " + other.as_text());
            Value a = original;
            Value b = other;
            b = a;
            EXPECT_EQ(b, original);
            EXPECT_EQ(b.as_text(), original.as_text());
            const Value& same = b;
            // Assigns b to itself through a reference; b must still equal the original afterwards.
            b = same;
            EXPECT_EQ(b, original);
            Value c = other;
            // A moved-from value is left empty, as the checks on b and c below require.
            c = std::move(b);
            EXPECT_EQ(c, original);
            EXPECT_TRUE(b.is_empty());
            Value d(std::move(c));
            EXPECT_EQ(d, original);
            EXPECT_TRUE(c.is_empty());
            {
                // e is copied from d and d is then reassigned. e must keep the original characters
                // even though the copy shared them.
                Value e = d;
                d = other;
                EXPECT_EQ(e, original);
            }
            EXPECT_EQ(d, other);
            EXPECT_EQ(a.kind(), original.kind());
            EXPECT_EQ(a.text_value(), original.text_value());
            EXPECT_EQ(a.number_value(), original.number_value());
        }
    }
    // Equality compares kind as well as content: text "1" differs from number 1, and an empty text
    // differs from the empty value. Asking for the other kind's content gives "" or 0.
    EXPECT_FALSE(T("1") == N(1));
    EXPECT_FALSE(T("") == Value());
    EXPECT_EQ(N(3).text_value(), "");
    EXPECT_EQ(T("3").number_value(), 0);
}

TEST(Sheet, UsedRangeCoversCellsWithValues) {
    Book book;
    auto& ws = book.add_sheet("Лист");
    // Each check also asserts that the used range starts at A1; only its far corner varies.
    auto size = [&] {
        const auto r = ws.used_range();
        EXPECT_EQ(r.first_row, 1);
        EXPECT_EQ(r.first_col, 1);
        return std::make_pair(r.last_row, r.last_col);
    };
    EXPECT_EQ(size(), std::make_pair(1, 1)) << "a sheet with no value is the single cell A1";
    ws.set_value(5, 3, T("x"));
    EXPECT_EQ(size(), std::make_pair(5, 3));
    ws.set_value(2, 7, N(0));
    EXPECT_EQ(size(), std::make_pair(5, 7));
    // A formatted cell without a value does not count.
    ws.set_cell(9, 9, sheet::Cell{Value(), 4});
    EXPECT_EQ(size(), std::make_pair(5, 7));
    // Emptying C5 shrinks the range to (2,7): row 2 now holds the last value, and column 7 is
    // still the widest.
    ws.set_value(5, 3, Value());
    EXPECT_EQ(size(), std::make_pair(2, 7));
    ws.clear();
    EXPECT_EQ(size(), std::make_pair(1, 1));
    EXPECT_EQ(ws.cell(9, 9), nullptr) << "clear empties formats too";
}

TEST(Sheet, WriteKeepsTextsAndNumbersApart) {
    Book book;
    auto& ws = book.add_sheet("Лист");
    // The 2 by 3 block is written with its corner at row 3, column 2, so it fills B3:D4.
    Block b(2, 3);
    b.set_text(1, 1, "05");
    b.set_text(1, 2, "12");
    b.set_number(1, 3, 12);
    b.set_text(2, 1, "Ёлка");
    b.set_number(2, 2, 3.25);
    ws.write(3, 2, b);
    EXPECT_TRUE(book.modified());

    const Block got = ws.read(ws.range("B3", "D4"));
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(got.at(r, c), b.at(r, c)) << r << "," << c;
    EXPECT_TRUE(got.at(1, 2).is_text());
    EXPECT_TRUE(got.at(1, 3).is_number());

    // Cells never written read as empty, however far out.
    const Block far = ws.read(ws.range("Z100", "AA101"));
    EXPECT_EQ(far.rows(), 2);
    EXPECT_TRUE(far.at(2, 2).is_empty());

    // An empty value in a block empties the cell; the cell keeps its format.
    ws.set_cell(3, 2, sheet::Cell{T("05"), 7});
    ws.write(3, 2, Block(1, 1));
    EXPECT_TRUE(ws.read(ws.range("B3")).at(1, 1).is_empty());
    EXPECT_EQ(ws.cell(3, 2)->style, 7u);

    // A 1 by 2 block starting at the last column would reach one column past it. Row 0 and "A0"
    // fall below the first row.
    EXPECT_THROW(ws.write(1, sheet::Sheet::kMaxCols, Block(1, 2)), wb::SheetError);
    EXPECT_THROW(ws.read(wb::Range{"Лист", 0, 1, 1, 1}), wb::SheetError);
    EXPECT_THROW(ws.range("A0"), wb::SheetError);
}

TEST(Sheet, SortOrderPutsPagesInNumberOrder) {
    // Texts that are whole 32-bit numbers compare as numbers, numbers come
    // before other texts, texts compare without regard to case, empty last.
    Book book;
    auto& ws = book.add_sheet("Лист");
    ws.write(1, 1,
             column({T("10"), T("Б"), T("2"), Value(), N(1), T("а"), T("1a"), T("-3"), T("+4"), T("99999999999"),
                     N(2.5), T(""), T("б")}));
    // Sorts on column 1 alone, with no header row. "+4" counts as the number 4 and N(2.5) falls
    // between 2 and 4. "99999999999" does not fit in 32 bits, so it compares as text and lands
    // after "1a". The empty value and the empty text both come last.
    ws.sort({1, 0, 0, false});
    EXPECT_EQ(column_texts(ws, 1, 13), (std::vector<std::string>{"-3", "1", "2", "2.5", "+4", "10", "1a", "99999999999",
                                                                 "а", "Б", "б", "", ""}));
}

TEST(Sheet, SortMovesWholeRowsStablyOnThreeKeys) {
    Book book;
    auto& ws = book.add_sheet("Лист");
    Block b(7, 4);
    const char* rows[7][4] = {
        {"Заголовок", "Год", "Номер", "Стр"},
        {"первая", "1996", "2", "5"},
        {"вторая", "1995", "2", "5"},
        {"третья", "1995", "1", "7"},
        {"четвёртая", "1995", "1", "3"},
        {"пятая", "1995", "01", "3"},  // equal to the row above on every key
        {"шестая", "", "1", "1"},
    };
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 4; ++c) b.set_text(r + 1, c + 1, rows[r][c]);
    ws.write(1, 1, b);
    // Keys are year, number and page, below a header row. The rows sort as (1995,1,3), (1995,1,3),
    // (1995,1,7), (1995,2,5), (1996,...), then the empty year. "01" equals "1" as a number, so
    // пятая stays after четвёртая because the sort is stable.
    ws.sort({2, 3, 4, true});
    EXPECT_EQ(column_texts(ws, 1, 7),
              (std::vector<std::string>{"Заголовок", "четвёртая", "пятая", "третья", "вторая", "первая", "шестая"}));
    EXPECT_EQ(column_texts(ws, 4, 7), (std::vector<std::string>{"Стр", "3", "3", "7", "5", "5", "1"}));

    // Without a header the first row sorts with the others.
    ws.sort({1, 0, 0, false});
    EXPECT_EQ(column_texts(ws, 1, 7).front(), "вторая");
}

TEST(Book, NamesAreReplacedAndListedAlphabetically) {
    Book book;
    book.add_sheet("Содержание");
    book.add_sheet("Мой лист");
    // Name lookup ignores case, so "B" replaces "b". The listing is alphabetical without regard to
    // case, with Latin before Cyrillic. The reference given as "=содержание" is stored with the
    // sheet's own spelling.
    book.add_name("b", "=Содержание!R1C1");
    book.add_name("Выпуск", "=Содержание!R2C1:R41C7");
    book.add_name("A_c", "='Мой лист'!R3C3");
    book.add_name("a", "=содержание!R5C5");        // sheet names match without regard to case
    book.add_name("B", "=Содержание!R9C1:R10C2");  // replaces "b"
    std::vector<std::pair<std::string, std::string>> got;
    // Names are indexed from 1 to name_count().
    for (int i = 1; i <= book.name_count(); ++i) got.emplace_back(book.name_item(i).name, book.name_item(i).reference);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"a", "=Содержание!R5C5"},
                       {"A_c", "='Мой лист'!R3C3"},
                       {"B", "=Содержание!R9C1:R10C2"},
                       {"Выпуск", "=Содержание!R2C1:R41C7"},
                   }));
    // Lookup by name ignores case: "выпуск" finds "Выпуск".
    const wb::Range r = book.name_range("выпуск");
    EXPECT_EQ(r.sheet, "Содержание");
    EXPECT_EQ(std::make_tuple(r.first_row, r.first_col, r.last_row, r.last_col), std::make_tuple(2, 1, 41, 7));

    // Deletion also ignores case. Deleting the same name twice, an unknown name, a reference to a
    // missing sheet, an A1-style reference and index 4 past the three names are all refused.
    book.delete_name("a_C");
    EXPECT_EQ(book.name_count(), 3);
    EXPECT_THROW(book.delete_name("a_C"), wb::SheetError);
    EXPECT_THROW(book.name_range("нет_такого"), wb::SheetError);
    EXPECT_THROW(book.add_name("x", "=Нет!R1C1"), wb::SheetError);
    EXPECT_THROW(book.add_name("x", "=Содержание!A1"), wb::SheetError);
    EXPECT_THROW(book.name_item(4), wb::SheetError);
}

TEST(Book, RefusesNamesASpreadsheetWouldRefuse) {
    const std::string longest(255, 'n');
    struct Case {
        std::string name;
        bool valid;
    };
    // Names that read as cell references are refused: A1 notation up to xfd1048576, and R and C
    // forms such as "r", "RC" and "R2C". "XFE1" lies past the last column and so is allowed. The
    // limit is 255 characters.
    const std::vector<Case> cases = {
        {"Выпуск_1995_05", true},
        {"_x", true},
        {"\\a", true},
        {"a.b", true},
        {"XFE1", true},
        {"A", true},
        {"Ёлка", true},
        {longest, true},
        {"", false},
        {"1abc", false},
        {".a", false},
        {"A1", false},
        {"xfd1048576", false},
        {"R1C1", false},
        {"r", false},
        {"C", false},
        {"RC", false},
        {"R2C", false},
        {"имя с пробелом", false},
        {"a-b", false},
        {longest + "n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sheet::is_valid_name(c.name), c.valid) << c.name;
        Book book;
        book.add_sheet("S");
        if (c.valid) {
            EXPECT_NO_THROW(book.add_name(c.name, "=S!R1C1")) << c.name;
        } else {
            // A refused name leaves the book with no names at all.
            EXPECT_THROW(book.add_name(c.name, "=S!R1C1"), wb::SheetError) << c.name;
            EXPECT_EQ(book.name_count(), 0);
        }
    }
}

TEST(Book, SheetNames) {
    for (const std::string& bad :
         std::vector<std::string>{"", "a:b", "a/b", "a\\b", "a?", "a*", "[a]", "'a", "a'", std::string(32, 'x')})
        EXPECT_FALSE(sheet::is_valid_sheet_name(bad)) << bad;
    for (const std::string& good :
         std::vector<std::string>{"Содержание", "Лист 'один' и два", "a!b", std::string(31, 'x')})
        EXPECT_TRUE(sheet::is_valid_sheet_name(good)) << good;
    Book book;
    book.add_sheet("Лист");
    EXPECT_THROW(book.add_sheet("ЛИСТ"), wb::SheetError) << "sheet names are unique without regard to case";
    EXPECT_EQ(book.sheets().size(), 1u);
}

TEST(References, ParseAndFormat) {
    struct Case {
        const char* r1c1;
        const char* a1;
        wb::Range range;
    };
    // Names with a space, digits only, a cell-like spelling or an apostrophe are quoted, and an
    // inner apostrophe is doubled. Column 28 is AB.
    const std::vector<Case> cases = {
        {"=Содержание!R2C1:R41C7", "Содержание!$A$2:$G$41", {"Содержание", 2, 1, 41, 7}},
        {"=S!R1C1", "S!$A$1", {"S", 1, 1, 1, 1}},
        {"='Мой лист'!R1C1:R2C2", "'Мой лист'!$A$1:$B$2", {"Мой лист", 1, 1, 2, 2}},
        {"='It''s'!R3C28", "'It''s'!$AB$3", {"It's", 3, 28, 3, 28}},
        {"='1995'!R1C1", "'1995'!$A$1", {"1995", 1, 1, 1, 1}},
        {"='A1'!R1C1", "'A1'!$A$1", {"A1", 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r1c1);
        EXPECT_EQ(sheet::r1c1_reference(c.range), c.r1c1);
        EXPECT_EQ(sheet::a1_reference(c.range), c.a1);
        // Each range must parse back identically from both of its written forms.
        for (const wb::Range& r : {sheet::parse_r1c1_reference(c.r1c1), sheet::parse_a1_reference(c.a1)}) {
            EXPECT_EQ(r.sheet, c.range.sheet);
            EXPECT_EQ(std::make_tuple(r.first_row, r.first_col, r.last_row, r.last_col),
                      std::make_tuple(c.range.first_row, c.range.first_col, c.range.last_row, c.range.last_col));
        }
    }
    // Corners in any order make the same range.
    const wb::Range r = sheet::parse_a1_reference("S!$G$41:$A$2");
    EXPECT_EQ(std::make_tuple(r.first_row, r.first_col, r.last_row, r.last_col), std::make_tuple(2, 1, 41, 7));
    // Each of these is refused by both parsers: no sheet, an unclosed quote, row 0, column 16385,
    // two areas, a whole column and column XFE.
    for (const char* bad : {"A1", "S!", "'S!A1", "S!R0C1", "S!R1C16385", "S!A1,S!B2", "S!$A:$A", "=S!XFE1"}) {
        EXPECT_THROW(sheet::parse_a1_reference(bad), wb::SheetError) << bad;
        EXPECT_THROW(sheet::parse_r1c1_reference(bad), wb::SheetError) << bad;
    }
}

// A text keeps its exact spelling beside the Windows-1251 view only where the
// view loses characters (the literals here are Windows-1251; UTF-8 is spelt
// in escapes).
TEST(ExactText, KeepsTheSpellingOnlyWhereTheViewLosesIt) {
    struct Case {
        const char* what;
        std::string utf8;
        std::string view;
        bool exact;
    };
    // exact is set only when the view lost characters. A question mark already in the text does
    // not count, because the view already holds it as written.
    const std::vector<Case> cases = {
        {"ASCII", "Page 12", "Page 12", false},
        {"Cyrillic", cp1251::to_utf8("Статья о Москве"), "Статья о Москве", false},
        {"a question mark of its own", cp1251::to_utf8("Что? Где?"), "Что? Где?", false},
        {"Latin letters the code page lacks", "Caf\xC3\xA9 G\xC3\xB6the", "Caf? G?the", true},
        {"a sign beyond the BMP", "\xF0\x9F\x98\x80!", "?!", true},
        {"empty", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const sheet::ExactText t = sheet::ExactText::from_utf8(c.utf8);
        EXPECT_EQ(t.view, c.view);
        EXPECT_EQ(t.exact != nullptr, c.exact);
        EXPECT_EQ(t.utf8(), c.utf8);
        // The text must come back the same way from UTF-16, the form used where a file stores
        // UTF-16.
        const sheet::ExactText again = sheet::ExactText::from_utf16(sheet::to_utf16(c.utf8));
        EXPECT_EQ(again.view, c.view);
        EXPECT_EQ(again.utf8(), c.utf8);
    }
}

// Two sheet names alike in Windows-1251 stay two sheets; the same name twice
// (letter case aside, as the applications compare) is refused.
TEST(Book, SheetNamesBeyondWindows1251) {
    Book book;
    // Both names have the view "Caf?" yet stay two sheets. Adding é again is refused, because that
    // name is already present in UTF-8.
    book.add_sheet_utf8("Caf\xC3\xA9");
    book.add_sheet_utf8("Caf\xC3\xA8");
    EXPECT_EQ(book.sheet_names(), (std::vector<std::string>{"Caf?", "Caf?"}));
    EXPECT_THROW(book.add_sheet_utf8("Caf\xC3\xA9"), wb::SheetError);
}
