// Saving .xls: the engine reads back what it wrote, cell for cell, and a
// spreadsheet application opens it with the same values and names.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "common/lines.h"
#include "libreoffice.h"
#include "spreadsheet/engine.h"
#include "spreadsheet/xls/biff.h"
#include "spreadsheet/xls/cfb.h"
#include "spreadsheet/xls/xls.h"
#include "temp_folder.h"

namespace ogl::sheet {
namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string& name) { return std::string(OGL_TEST_DATA) + "/xls/" + name; }

// Everything the model holds, as comparable text.
std::string dump(const Book& book, bool styles = true) {
    std::string out;
    for (const auto& s : book.sheets()) {
        out += "[" + s->name() + "]\n";
        for (int r = 1; r <= s->stored_rows(); ++r) {
            const auto& row = s->stored_row(r);
            for (std::size_t c = 0; c < row.size(); ++c) {
                const Cell& cell = row[c];
                if (cell.value.is_empty() && (cell.style == 0 || !styles)) continue;
                out += wb::cell_address(r, static_cast<int>(c) + 1) + " " +
                       (cell.value.is_text()     ? "T:"
                        : cell.value.is_number() ? "N:"
                                                 : "E:") +
                       cell.value.as_text() + (styles ? " xf" + std::to_string(cell.style) : std::string()) + "\n";
            }
        }
    }
    for (const auto& n : book.names())
        out += n.name + " = " + (n.range ? r1c1_reference(*n.range) : "formula " + n.formula) + "\n";
    return out;
}

// The first line where two dumps differ ("" when none): gtest's diff of two
// long texts takes minutes.
std::string first_difference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return {};
    const std::size_t from = a.rfind('\n', i == 0 ? 0 : i - 1);
    const std::size_t start = from == std::string::npos ? 0 : from + 1;
    return "got: " + a.substr(start, 80) + "\nwant: " + b.substr(start, 80);
}

std::unique_ptr<Book> reload(const Book& book) {
    auto again = std::make_unique<Book>("", FileFormat::Xls);
    xls::load(*again, book.to_bytes());
    return again;
}

TEST(XlsWrite, FilesReadBackIdenticallyAndSaveStably) {
    for (const char* name : {"xlwt_values.xls", "lo_values.xls", "content.xls"}) {
        SCOPED_TRACE(name);
        auto book = open_book(fixture(name));
        auto again = reload(*book);
        EXPECT_EQ(first_difference(dump(*again), dump(*book)), "");
        EXPECT_EQ(again->to_bytes(), book->to_bytes());
    }
}

// A workbook built in memory: every kind of number, long and many strings
// (the shared string table spans CONTINUE records), 12 000 rows.
TEST(XlsWrite, NewWorkbookKeepsEveryValue) {
    Book book("", FileFormat::Xls);
    Sheet& a = book.add_sheet("Содержание");
    const double numbers[] = {0,     1,     -1,  1995, 536870911, 536870912,     -536870912, -536870913,   0.5,
                              12.34, -7.25, 0.1, 1e20, 1e-300,    123456789.123, 0.0125,     4294967296.0, -0.001};
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        a.set_value(1, static_cast<int>(i) + 1, wb::Value::number(numbers[i]));  // one MULRK/NUMBER row
        a.set_value(static_cast<int>(i) + 2, 1, wb::Value::number(numbers[i]));  // single cells
    }
    a.set_value(2, 3, wb::Value::text("05"));
    a.set_value(2, 4, wb::Value::text("Ёлка «зимняя» — №5"));
    a.set_value(2, 5, wb::Value::text(""));
    std::string long_latin(9000, 'x'), long_cyr;
    for (int i = 0; i < 5000; ++i) long_cyr += static_cast<char>(0xC0 + i % 64);
    a.set_value(3, 3, wb::Value::text(long_latin));
    a.set_value(3, 4, wb::Value::text(long_cyr));
    a.set_value(3, 5, wb::Value::text(long_latin + long_cyr));
    Sheet& b = book.add_sheet("Big");
    for (int r = 1; r <= 12000; ++r) {
        b.set_value(r, 1, wb::Value::text("Статья номер " + std::to_string(r)));
        b.set_value(r, 2, wb::Value::number(r));
        b.set_value(r, 7, wb::Value::text(std::to_string(r % 7)));
    }
    book.add_sheet("Пустой");
    book.add_name("vol_1995_05", "=Содержание!R2C1:R41C7");
    book.add_name("one", "=Big!R12000C2");

    auto again = reload(book);
    EXPECT_EQ(first_difference(dump(*again, false), dump(book, false)), "");
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        EXPECT_EQ(again->find_sheet("Содержание")->cell(1, static_cast<int>(i) + 1)->value.number_value(), numbers[i]);
        EXPECT_EQ(again->find_sheet("Содержание")->cell(static_cast<int>(i) + 2, 1)->value.number_value(), numbers[i]);
    }
    EXPECT_EQ(again->worksheet("Big").used_range().last_row, 12000);
    EXPECT_EQ(again->name_item(2).reference, "=Содержание!R2C1:R41C7");
}

// Rows with a height, visibility or outline level of their own keep their ROW
// records where they stand, also once their cells are gone; plain rows get
// the plain record.
TEST(XlsWrite, RowHeightsAndHiddenRowsAreKept) {
    Book made("", FileFormat::Xls);
    Sheet& s = made.add_sheet("Содержание");
    for (int r = 1; r <= 7; ++r) s.set_value(r, 1, wb::Value::text("строка " + std::to_string(r)));
    // The ROW records as a spreadsheet application would have them: row 2 a
    // custom height, row 4 hidden, row 7 a custom height and outline level 1.
    std::string stream = xls::cfb::read(made.to_bytes()).workbook;
    auto u16 = [](const std::string& b, std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
    };
    auto set16 = [](std::string& b, std::size_t at, unsigned v) {
        b[at] = static_cast<char>(v & 0xFF);
        b[at + 1] = static_cast<char>(v >> 8);
    };
    const std::map<unsigned, std::pair<unsigned, unsigned>> special = {// row: height, flags
                                                                       {1, {600, 0x0140}},
                                                                       {3, {255, 0x0120}},
                                                                       {6, {500, 0x0141}}};
    for (std::size_t at = 0; at + 4 <= stream.size(); at += 4 + u16(stream, at + 2)) {
        if (u16(stream, at) != xls::rt::kRow) continue;
        if (auto it = special.find(u16(stream, at + 4)); it != special.end()) {
            set16(stream, at + 4 + 6, it->second.first);
            set16(stream, at + 4 + 12, it->second.second);
        }
    }
    Book book("", FileFormat::Xls);
    xls::load(book, xls::cfb::write(stream));
    book.find_sheet("Содержание")->clear();  // row 7 keeps its height without a cell
    book.find_sheet("Содержание")->set_value(1, 1, wb::Value::text("заголовок"));

    const std::string saved = xls::cfb::read(book.to_bytes()).workbook;
    std::map<unsigned, std::pair<unsigned, unsigned>> rows;
    for (std::size_t at = 0; at + 4 <= saved.size(); at += 4 + u16(saved, at + 2))
        if (u16(saved, at) == xls::rt::kRow)
            rows[u16(saved, at + 4)] = {u16(saved, at + 4 + 6), u16(saved, at + 4 + 12)};
    const std::map<unsigned, std::pair<unsigned, unsigned>> want = {
        {0, {255, 0x0100}}, {1, {600, 0x0140}}, {3, {255, 0x0120}}, {6, {500, 0x0141}}};
    EXPECT_EQ(rows, want);
    auto again = reload(book);
    EXPECT_EQ(again->worksheet("Содержание").used_range().last_row, 1);
    EXPECT_EQ(again->to_bytes(), book.to_bytes());
}

// A block of one number, to write into a cell.
wb::Block one_value(double v) {
    wb::Block b(1, 1);
    b.set_number(1, 1, v);
    return b;
}

// The formulas of a sheet as kept after reading: "row,col" (0-based, as the
// records count them) with the FORMULA data from its tokens on, and the
// group records by their cell.
std::map<std::string, std::string> kept_formulas(const Book& book, const std::string& sheet) {
    std::map<std::string, std::string> out;
    const auto* st = dynamic_cast<const xls::SheetState*>(book.find_sheet(sheet)->format_state.get());
    if (!st) return out;
    for (const auto& [at, f] : st->formulas.cells)
        out[std::to_string(at.first - 1) + "," + std::to_string(at.second - 1)] = f.file.data.substr(20);
    for (const auto& g : st->formulas.groups) {
        const CellAt& at = g.file.anchor;
        if (g.file.record.type != 0)
            out["group " + std::to_string(at.first - 1) + "," + std::to_string(at.second - 1)] = g.file.record.data;
    }
    return out;
}

// Cells of formulas.xls (0-based row,col): B2:B6 one shared formula "=A2*2",
// D2:D6 another with text results, F1 "=SUM(числа)" with a defined name, F2
// "=Итоги!A1+1" on another sheet, F3 an array formula; Итоги!A2 "=COUNTA(...)".
// Saving keeps a formula while its cell keeps the value it was read with; a
// shared or array formula goes back only whole.
TEST(XlsWrite, FormulasOfUnchangedCellsAreKept) {
    const std::vector<std::string> b_group = {"1,1", "2,1", "3,1", "4,1", "5,1", "group 1,1"};
    const std::vector<std::string> d_group = {"1,3", "2,3", "3,3", "4,3", "5,3", "group 1,3"};
    struct Case {
        const char* what;
        std::function<void(Book&)> change;
        std::vector<std::string> gone;  // kept formulas written as values
    };
    const Case cases[] = {
        {"nothing changed", [](Book&) {}, {}},
        {"another cell changed", [](Book& b) { b.worksheet("Содержание").write(2, 1, one_value(50)); }, {}},
        {"a cell of a shared formula overwritten",
         [](Book& b) { b.worksheet("Содержание").write(4, 2, one_value(99)); }, b_group},
        {"the first cell of a shared formula overwritten",
         [](Book& b) { b.worksheet("Содержание").write(2, 4, one_value(1)); }, d_group},
        {"a formula's cell cleared",
         [](Book& b) { b.find_sheet("Содержание")->set_value(1, 6, wb::Value()); },
         {"0,5"}},
        {"the array formula overwritten",
         [](Book& b) { b.worksheet("Содержание").write(3, 6, one_value(7)); },
         {"2,5", "group 2,5"}},
        {"the name it uses deleted", [](Book& b) { b.delete_name("числа"); }, {"0,5"}},
    };
    auto original = open_book(fixture("formulas.xls"));
    const auto before = kept_formulas(*original, "Содержание");
    ASSERT_EQ(before.size(), 16u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto book = open_book(fixture("formulas.xls"));
        c.change(*book);
        auto again = reload(*book);
        auto want = before;
        for (const auto& key : c.gone) want.erase(key);
        EXPECT_EQ(kept_formulas(*again, "Содержание"), want);
        EXPECT_EQ(kept_formulas(*again, "Итоги").size(), 1u);
        EXPECT_EQ(first_difference(dump(*again, false), dump(*book, false)), "");
        EXPECT_EQ(again->to_bytes(), book->to_bytes());
    }
}

// An array formula's range holds its results: a value written anywhere in
// it sends the array back as values, also where the file had no formula of
// the array's. Here formulas.xls's array at F3 is stretched over F3:F4 (F4
// empty, as a file may have it).
TEST(XlsWrite, AnArrayGoesBackWhileItsRangeHoldsWhatItHeld) {
    std::string stream = xls::cfb::read(read_file(fixture("formulas.xls"))).workbook;
    auto u16 = [](const std::string& b, std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
    };
    int arrays = 0;
    for (std::size_t at = 0; at + 4 <= stream.size(); at += 4 + u16(stream, at + 2)) {
        if (u16(stream, at) != xls::rt::kArray) continue;
        ASSERT_EQ(stream.substr(at + 4, 6), std::string("\2\0\2\0\5\5", 6));  // F3:F3
        stream[at + 6] = 3;                                                   // F3:F4
        ++arrays;
    }
    ASSERT_EQ(arrays, 1);
    struct Case {
        const char* what;
        int row, col;  // the cell written, 1-based; 0 for none
        bool kept;
    };
    for (const Case& c : {Case{"nothing written", 0, 0, true}, Case{"a value below the range", 5, 6, true},
                          Case{"a value in the range", 4, 6, false}}) {
        SCOPED_TRACE(c.what);
        Book book("", FileFormat::Xls);
        xls::load(book, xls::cfb::write(stream));
        ASSERT_TRUE(kept_formulas(book, "Содержание").count("group 2,5"));
        if (c.row != 0) book.worksheet("Содержание").write(c.row, c.col, one_value(99));
        auto again = reload(book);
        const auto kept = kept_formulas(*again, "Содержание");
        EXPECT_EQ(kept.count("2,5") + kept.count("group 2,5"), c.kept ? 2u : 0u);
        EXPECT_EQ(first_difference(dump(*again, false), dump(book, false)), "");
    }
}

TEST(XlsWrite, RefusesWhatAnXlsFileCannotHold) {
    struct Case {
        const char* what;
        std::function<void(Book&)> make;
    };
    const Case cases[] = {
        {"no sheets", [](Book&) {}},
        {"row past 65536", [](Book& b) { b.add_sheet("A").set_value(65537, 1, wb::Value::number(1)); }},
        {"column past 256", [](Book& b) { b.add_sheet("A").set_value(1, 257, wb::Value::text("x")); }},
        {"sheet name longer than its record holds", [](Book& b) { b.add_sheet(std::string(256, 'a')); }},
        {"sheet name with /", [](Book& b) { b.add_sheet("a/b"); }},
        {"name past 256 columns",
         [](Book& b) {
             b.add_sheet("A");
             b.set_name(Name{"wide", wb::Range{"A", 1, 1, 1, 300}, {}});
         }},
        {"name with a formula", [](Book& b) {
             b.add_sheet("A");
             b.set_name(Name{"calc", std::nullopt, "1+2"});
         }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Book book("", FileFormat::Xls);
        c.make(book);
        EXPECT_THROW(book.to_bytes(), SheetError);
    }
}

// The width (1/256 character) of a column from the kept column records; 0 when none.
int column_width(const Sheet& s, int col) {
    const auto* st = dynamic_cast<const xls::SheetState*>(s.format_state.get());
    if (!st) return 0;
    for (const auto& r : st->columns) {
        if (r.type != xls::rt::kColInfo || r.data.size() < 6) continue;
        auto u16 = [&](std::size_t off) {
            return static_cast<int>(static_cast<unsigned char>(r.data[off]) |
                                    (static_cast<unsigned char>(r.data[off + 1]) << 8));
        };
        if (u16(0) <= col - 1 && col - 1 <= u16(2)) return u16(4);
    }
    return 0;
}

// The names kept aside, "name@sheet ". The autofilter's hidden name may
// come back renamed from LibreOffice: its filter buttons are drawing
// objects, which the engine does not keep; `skip_filter` leaves it out.
std::string kept_names(const Book& book, bool skip_filter = false) {
    std::vector<std::string> names;
    for (const auto& k : dynamic_cast<const xls::BookState&>(*book.format_state).kept_names)
        if (!skip_filter || k.name.find("FilterDatabase") == std::string::npos)
            names.push_back(k.name + "@" + k.local_sheet + " ");
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += n;
    return out;
}

// Converts files with LibreOffice (headless, private profile) into `out_dir`.
bool libreoffice_convert(const std::vector<fs::path>& files, const fs::path& out_dir) {
    return test::libreoffice_convert(files, out_dir, "xls:MS Excel 97");
}

// The contents workbook after the engine adds rows and a name, and a new
// workbook, both saved by the engine, then opened and saved again by
// LibreOffice: the same values, names and column widths come back.
TEST(XlsWrite, LibreOfficeOpensSavedWorkbooks) {
    if (!test::libreoffice_installed()) GTEST_SKIP() << "LibreOffice is not installed";
    const test::TempFolder folder;
    const fs::path& dir = folder.path();
    fs::create_directories(dir / "lo");
    fs::copy_file(fixture("content.xls"), dir / "content.xls");
    open_book(fixture("lo_values.xls"))->save_as(dir / "lo_values.xls", FileFormat::Xls);

    auto content = open_book(dir / "content.xls");
    wb::Block rows(3, 7);
    for (int r = 1; r <= 3; ++r) {
        rows.set_number(r, 1, 1997);
        rows.set_text(r, 2, "02");
        rows.set_number(r, 3, r * 10);
        rows.set_text(r, 6, "Новая статья " + std::to_string(r));
    }
    content->worksheet("Содержание").write(52, 1, rows);
    content->add_name("vol_1997_02", "=Содержание!R52C1:R54C7");
    content->save();
    EXPECT_TRUE(fs::exists(dir / "content.xls.bak"));

    Book fresh("", FileFormat::Xls);
    Sheet& s = fresh.add_sheet("Лист «один»");
    s.set_value(1, 1, wb::Value::text("05"));
    s.set_value(1, 2, wb::Value::number(12.34));
    s.set_value(2, 1, wb::Value::text(std::string(9000, 'x') + "ёЁ"));
    s.set_value(3, 3, wb::Value::number(1e20));
    fresh.add_sheet("Второй").set_value(2, 2, wb::Value::text("Latin only"));
    fresh.add_name("vol_1995_05", "=Второй!R2C2");
    fresh.save_as(dir / "fresh.xls", FileFormat::Xls);

    ASSERT_TRUE(libreoffice_convert({dir / "content.xls", dir / "fresh.xls", dir / "lo_values.xls"}, dir / "lo"));
    for (const char* name : {"content.xls", "fresh.xls", "lo_values.xls"}) {
        SCOPED_TRACE(name);
        auto ours = open_book(dir / name);
        auto theirs = open_book(dir / "lo" / name);
        EXPECT_EQ(first_difference(dump(*theirs, false), dump(*ours, false)), "");
        EXPECT_EQ(kept_names(*theirs, true), kept_names(*ours, true));
    }
    auto ours = open_book(dir / "content.xls");
    auto theirs = open_book(dir / "lo" / "content.xls");
    for (int col : {1, 2, 6}) {
        EXPECT_NE(column_width(*ours->find_sheet("Содержание"), col), 0);
        // LibreOffice keeps widths in its own units: a unit or two of 1/256 character may go.
        EXPECT_NEAR(column_width(*theirs->find_sheet("Содержание"), col),
                    column_width(*ours->find_sheet("Содержание"), col), 4)
            << "column " << col;
    }
}

// The kept formulas as a spreadsheet application reads them: it calculates
// them again on opening (A2 changed from 1 to 50) and keeps them as formulas.
// (Its own .xls export leaves out the text results of formulas it has not
// calculated, so those are not compared.)
TEST(XlsWrite, LibreOfficeCalculatesKeptFormulas) {
    if (!test::libreoffice_installed()) GTEST_SKIP() << "LibreOffice is not installed";
    const test::TempFolder folder;
    const fs::path& dir = folder.path();
    fs::create_directories(dir / "lo");
    auto book = open_book(fixture("formulas.xls"));
    book->worksheet("Содержание").write(2, 1, one_value(50));
    book->save_as(dir / "formulas.xls", FileFormat::Xls);
    ASSERT_TRUE(libreoffice_convert({dir / "formulas.xls"}, dir / "lo"));
    auto theirs = open_book(dir / "lo" / "formulas.xls");
    const Sheet& s = *theirs->find_sheet("Содержание");
    EXPECT_EQ(s.cell(2, 2)->value, wb::Value::number(100));  // =A2*2
    EXPECT_EQ(s.cell(1, 6)->value, wb::Value::number(64));   // =SUM(числа)
    EXPECT_EQ(s.cell(2, 6)->value, wb::Value::number(101));  // =Итоги!A1+1
    const auto formulas = kept_formulas(*theirs, "Содержание");
    for (const char* cell : {"1,1", "5,1", "1,3", "0,5", "1,5", "2,5"}) EXPECT_TRUE(formulas.count(cell)) << cell;
}

}  // namespace
}  // namespace ogl::sheet
