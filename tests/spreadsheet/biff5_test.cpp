// Excel 5.0/95 workbooks (BIFF5): the fixtures of tests/data/xls/biff5_*.xls
// come from tests/data/make_biff5_fixtures.py; LibreOffice and python3-xlrd
// read them as well, and read what the engine saves of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "common/cp1251.h"
#include "common/lines.h"
#include "spreadsheet/engine.h"
#include "spreadsheet/expect_cells.h"
#include "spreadsheet/libreoffice.h"
#include "spreadsheet/xls/cfb.h"
#include "spreadsheet/xls/xls.h"
#include "temp_folder.h"

namespace ogl::sheet {
namespace {

using test::Expect;
using test::expect_cells;

namespace fs = std::filesystem;

fs::path fixture(const std::string& name) { return fs::path(OGL_TEST_DATA) / "xls" / name; }

wb::Value T(const char* t) { return wb::Value::text(t); }
wb::Value N(double n) { return wb::Value::number(n); }
// What the stages see of a boolean and of an error value.
wb::Value B(bool b) { return N(b ? 1 : 0); }
wb::Value E(const char* text) { return T(text); }

const std::vector<Expect>& values_book_cells() {
    static const std::vector<Expect> cells = {
        {"Данные", 1, 1, T("Автор")},
        {"Данные", 2, 1, T("Иванов И.И.")},  // LABEL, CODEPAGE 1251
        {"Данные", 2, 2, T("05")},
        {"Данные", 2, 3, N(1995)},  // RK integer
        {"Данные", 2, 4, N(0.5)},   // RK float
        {"Данные", 3, 1, T("Ёжик — «ёлка» №5")},
        {"Данные", 3, 2, N(1e20)},  // NUMBER
        {"Данные", 3, 3, N(-7)},
        {"Данные", 3, 4, N(12.34)},     // RK scaled by 100
        {"Данные", 4, 1, wb::Value()},  // BLANK
        {"Данные", 4, 2, N(7)},         // MULRK
        {"Данные", 4, 3, N(-3.25)},
        {"Данные", 4, 4, N(100000)},
        {"Данные", 5, 1, N(42)},         // FORMULA, number result
        {"Данные", 5, 2, T("итог")},     // FORMULA, text result in STRING
        {"Данные", 5, 3, N(7)},          // FORMULA with the old id 0x0406
        {"Данные", 5, 4, B(true)},       // FORMULA, boolean result
        {"Данные", 5, 5, E("#DIV/0!")},  // FORMULA, error result
        {"Данные", 6, 1, B(true)},       // BOOLERR
        {"Данные", 6, 2, B(false)},
        {"Данные", 6, 3, E("#N/A")},
        {"Данные", 6, 4, E("#DIV/0!")},
        {"Данные", 7, 1, N(3.14159)},
        {"Данные", 7, 2, N(35000)},  // a date cell: its serial number
        {"Данные", 8, 7, T("далеко")},
        {"Second", 1, 1, T("x")},
        {"Second", 2, 2, N(2.25)},
    };
    return cells;
}

std::string names_of(const Book& book) {
    std::string out;
    for (int i = 1; i <= book.name_count(); ++i) {
        const wb::DefinedName n = book.name_item(i);
        out += n.name + " " + n.reference + "\n";
    }
    return out;
}

// Every value of every sheet, one line a cell, for comparing two readings.
std::string dump(const Book& book) {
    std::string out;
    for (const auto& s : book.sheets()) {
        out += "[" + s->name() + "]\n";
        const wb::Block b = s->read_used();
        for (int r = 1; r <= b.rows(); ++r)
            for (int c = 1; c <= b.cols(); ++c)
                if (!b.at(r, c).is_empty())
                    out += wb::cell_address(r, c) + (b.at(r, c).is_text() ? " T " : " N ") + b.text(r, c) + "\n";
    }
    return out;
}

TEST(Biff5, ReadsCellsSheetsAndNames) {
    auto book = open_book(fixture("biff5_values.xls"));
    EXPECT_EQ(book->format(), FileFormat::Xls);
    EXPECT_EQ(book->sheet_names(), (std::vector<std::string>{"Данные", "Second"}));
    expect_cells(*book, values_book_cells());
    EXPECT_EQ(book->worksheet("Данные").used_range().last_row, 8);
    EXPECT_EQ(book->worksheet("Данные").used_range().last_col, 7);
    // Workbook-level names of one range; the formula, the sheet-local name and
    // the print area are not among them.
    EXPECT_EQ(names_of(*book),
              "first_block =Данные!R2C1:R3C3\n"
              "one_cell =Second!R2C2\n"
              "Выпуск =Данные!R1C1:R2C4\n");
}

// Texts in other code pages (the CODEPAGE record: Western 1252, Macintosh
// Central European 10029) are converted; what Windows-1251 lacks shows as "?"
// to the stages, and the engine keeps the exact texts, in the sheet name too,
// through a save.
TEST(Biff5, ReadsTextsOfTheWorkbooksCodePage) {
    struct Case {
        const char* file;
        const char* sheet;       // as the stages see it
        const char* sheet_utf8;  // as the file spells it
        std::vector<Expect> cells;
        std::vector<std::pair<std::pair<int, int>, const char*>> exact;  // (row, col) -> UTF-8
    };
    const std::vector<Case> cases = {
        {"biff5_cp1252.xls",
         "Bl?tt",
         "Bl\xC3\xA4tt",
         {{"Bl?tt", 1, 1, T("Caf? G?the")}, {"Bl?tt", 1, 2, T("na?ve")}, {"Bl?tt", 2, 1, N(1)}},
         {{{1, 1}, "Caf\xC3\xA9 G\xC3\xB6the"}, {{1, 2}, "na\xC3\xAFve"}}},
        {"biff5_mac.xls",
         "?rkusz1",
         "\xC3\x84rkusz1",
         {{"?rkusz1", 1, 1, T("??d?")}, {"?rkusz1", 2, 1, N(2)}},
         {{{1, 1},
           "\xC5\x81\xC3\xB3"
           "d\xC5\xBA"}}},
    };
    for (const Case& c : cases) {
        test::TempFolder dir;
        const fs::path saved = dir.path() / "saved.xls";
        open_book(fixture(c.file))->save_as(saved, FileFormat::Xls);
        for (const fs::path& path : {fixture(c.file), saved}) {
            SCOPED_TRACE(path.filename().string() + " of " + c.file);
            auto book = open_book(path);
            EXPECT_EQ(book->sheet_names(), (std::vector<std::string>{c.sheet}));
            expect_cells(*book, c.cells);
            Sheet* sheet = book->find_sheet(c.sheet);
            ASSERT_NE(sheet, nullptr);
            EXPECT_EQ(sheet->utf8_name(), c.sheet_utf8);
            for (const auto& [at, text] : c.exact) EXPECT_EQ(sheet->cell(at.first, at.second)->utf8_text(), text);
        }
    }
}

// Booleans and errors keep their type, not only what the stages see of them.
TEST(Biff5, BooleansAndErrorsKeepTheirType) {
    auto book = open_book(fixture("biff5_values.xls"));
    Sheet* sheet = book->find_sheet("Данные");
    ASSERT_NE(sheet, nullptr);
    const struct {
        int row, col;
        CellType type;
    } cases[] = {
        {5, 4, CellType::Boolean}, {5, 5, CellType::Error}, {6, 1, CellType::Boolean}, {6, 2, CellType::Boolean},
        {6, 3, CellType::Error},   {6, 4, CellType::Error}, {5, 2, CellType::Text},    {5, 1, CellType::Number},
    };
    for (const auto& c : cases) EXPECT_EQ(sheet->cell(c.row, c.col)->type(), c.type) << "R" << c.row << "C" << c.col;
    EXPECT_EQ(sheet->cell(6, 3)->error_code, 0x2A);
}

// LibreOffice reads the fixtures the same way: its own .xlsx copies of them
// hold the same values. (Its .xls export would leave out the text results
// of formulas.)
TEST(Biff5, LibreOfficeReadsTheFixturesAlike) {
    if (!test::libreoffice_installed()) GTEST_SKIP() << "LibreOffice is not installed";
    test::TempFolder dir;
    ASSERT_TRUE(
        test::libreoffice_convert({fixture("biff5_values.xls"), fixture("biff5_issue.xls")}, dir.path(), "xlsx"));
    for (const char* name : {"biff5_values", "biff5_issue"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dump(*open_book(dir.path() / (std::string(name) + ".xlsx"))),
                  dump(*open_book(fixture(std::string(name) + ".xls"))));
    }
}

// Saving writes Excel 97-2003 (BIFF8); the .bak keeps the Excel 95 original.
// The engine, LibreOffice and python3-xlrd read the same values back.
TEST(Biff5, SavesAsExcel97) {
    test::TempFolder dir;
    const fs::path path = dir.copy_of(fixture("biff5_values.xls"));
    const std::string original = read_file(path);
    {
        auto book = open_book(path);
        book->worksheet("Second").write(3, 1, [] {
            wb::Block b(1, 1);
            b.set_text(1, 1, "новая строка");
            return b;
        }());
        book->save();
    }
    EXPECT_EQ(read_file(path.string() + ".bak"), original);
    const xls::cfb::Streams streams = xls::cfb::read(read_file(path));
    EXPECT_TRUE(streams.has_workbook);
    EXPECT_FALSE(streams.has_book);

    auto saved = open_book(path);
    expect_cells(*saved, values_book_cells());
    expect_cells(*saved, {{"Second", 3, 1, T("новая строка")}});
    EXPECT_EQ(names_of(*saved), names_of(*open_book(fixture("biff5_values.xls"))));

    if (test::libreoffice_installed()) {
        ASSERT_TRUE(test::libreoffice_convert({path}, dir.path() / "lo", "xlsx"));
        EXPECT_EQ(dump(*open_book(dir.path() / "lo" / "biff5_values.xlsx")), dump(*saved));
    }

    if (std::system("/usr/bin/python3 -c 'import xlrd' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-xlrd is not installed";
    const fs::path out = dir.path() / "xlrd.txt";
    const std::string cmd =
        "/usr/bin/python3 -c '\n"
        "import sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1])\n"
        "out = [\"biff %d\" % b.biff_version]\n"
        "for s in b.sheets():\n"
        "    out.append(\"[\" + s.name + \"]\")\n"
        "    for r in range(s.nrows):\n"
        "        for c in range(s.ncols):\n"
        "            x = s.cell(r, c)\n"
        "            if x.ctype != 0: out.append(\"%d %d %d %r\" % (r + 1, c + 1, x.ctype, x.value))\n"
        "for n in b.name_obj_list:\n"
        "    if n.scope == -1 and n.result and n.result.kind == xlrd.oREF:\n"
        "        sh, r1, r2, c1, c2 = n.area2d()\n"
        "        out.append(\"%s %s %d %d %d %d\" % (n.name, sh.name, r1, r2, c1, c2))\n"
        "open(sys.argv[2], \"w\", encoding=\"utf-8\").write(\"\\n\".join(out) + \"\\n\")\n"
        "' '" +
        path.string() + "' '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Cell types of xlrd: 1 text, 2 number, 3 date (a number with a date
    // format: the cell formats came along), 4 boolean, 5 error.
    EXPECT_EQ(cp1251::from_utf8(read_file(out)),
              "biff 80\n"
              "[Данные]\n"
              "1 1 1 'Автор'\n1 2 1 'Номер'\n1 3 1 'Год'\n1 4 1 'Доля'\n"
              "2 1 1 'Иванов И.И.'\n2 2 1 '05'\n2 3 2 1995.0\n2 4 2 0.5\n"
              "3 1 1 'Ёжик — «ёлка» №5'\n3 2 2 1e+20\n3 3 2 -7.0\n3 4 2 12.34\n"
              "4 2 2 7.0\n4 3 2 -3.25\n4 4 2 100000.0\n"
              "5 1 2 42.0\n5 2 1 'итог'\n5 3 2 7.0\n5 4 4 1\n5 5 5 7\n"
              "6 1 4 1\n6 2 4 0\n6 3 5 42\n6 4 5 7\n"
              "7 1 2 3.14159\n7 2 3 35000.0\n"
              "8 7 1 'далеко'\n"
              "[Second]\n"
              "1 1 1 'x'\n2 2 2 2.25\n3 1 1 'новая строка'\n"
              "first_block Данные 1 3 0 3\n"
              "one_cell Second 1 2 1 2\n"
              "Выпуск Данные 0 2 0 4\n");
}

// The offset of the first record of a type at or after `from`.
std::size_t find_record(const std::string& s, unsigned type, std::size_t from = 0) {
    for (std::size_t pos = from; pos + 4 <= s.size();) {
        const unsigned t = static_cast<unsigned char>(s[pos]) | (static_cast<unsigned char>(s[pos + 1]) << 8);
        const std::size_t size = static_cast<unsigned char>(s[pos + 2]) | (static_cast<unsigned char>(s[pos + 3]) << 8);
        if (t == type) return pos;
        pos += 4 + size;
    }
    return std::string::npos;
}

// Damaged Excel 5.0/95 streams fail with a message naming the fault.
TEST(Biff5, DamagedStreamsFailClearly) {
    const std::string good = xls::cfb::read(read_file(fixture("biff5_issue.xls"))).book;
    ASSERT_FALSE(good.empty());
    const std::size_t boundsheet = find_record(good, 0x0085);
    const std::size_t first_sheet = good.find(std::string("\x09\x08\x08\x00\x00\x05\x10\x00", 8), boundsheet);
    const std::size_t label = find_record(good, 0x0204, first_sheet);
    ASSERT_NE(label, std::string::npos);
    std::string long_label = good;
    long_label[label + 10] = '\x7F';  // claims more text than the record holds
    std::string far_sheet = good;
    far_sheet[boundsheet + 7] = '\x7F';  // the sheet's offset far past the end
    struct Case {
        const char* what;
        std::string stream;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"globals cut short", good.substr(0, boundsheet), "EOF"},
        {"a sheet without EOF", good.substr(0, good.rfind(std::string("\x0A\x00\x00\x00", 4))), "EOF"},
        {"LABEL longer than its record", long_label, "короче"},
        {"sheet past the end", far_sheet, "не найден"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Book book("", FileFormat::Xls);
        try {
            xls::load(book, xls::cfb::write(c.stream));
            ADD_FAILURE() << "loaded";
        } catch (const SheetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

// Some writers give FORMULA records the id of BIFF4 (0x0406) in an Excel 97
// file too: every such cell reads as it does with the usual id.
TEST(Biff5, FormulaRecordsWithTheOldIdReadAlike) {
    const std::string file = read_file(fs::path(OGL_TEST_DATA) / "xls" / "formulas.xls");
    std::string stream = xls::cfb::read(file).workbook;
    int patched = 0;
    for (std::size_t at = find_record(stream, 0x0006); at != std::string::npos; at = find_record(stream, 0x0006, at)) {
        stream[at + 1] = '\x04';
        ++patched;
    }
    ASSERT_GT(patched, 0);
    Book usual("", FileFormat::Xls), old("", FileFormat::Xls);
    xls::load(usual, file);
    xls::load(old, xls::cfb::write(stream));
    EXPECT_EQ(dump(old), dump(usual));
}

}  // namespace
}  // namespace ogl::sheet
