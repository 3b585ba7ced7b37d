// Saving keeps what the program does not change. Workbooks written by
// openpyxl, xlwt, LibreOffice and by hand (tests/data/lossless/, made by the
// script beside them) hold texts outside Windows-1251, sheet and defined
// names that look alike in it, booleans, errors, dates, blank and empty
// formula texts, a macro sheet pointing into the shared strings and a part
// in UTF-16. Saved by the engine in their own format, they read back in
// another reader (python3-openpyxl, python3-xlrd) with the same cells, types,
// formulas, sheets and names, and LibreOffice opens them; the stages meanwhile
// see the Windows-1251 view they always saw.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "common/cp1251.h"
#include "common/lines.h"
#include "libreoffice.h"
#include "spreadsheet/engine.h"
#include "spreadsheet/xlsx/zip_package.h"
#include "temp_folder.h"

namespace ogl::sheet {
namespace {

namespace fs = std::filesystem;

// UTF-8 bytes: the test's own literals are Windows-1251.
const std::string kCafe = "Caf\xC3\xA9 G\xC3\xB6the \xE2\x80\x94 \xC2\xBD \xE2\x9C\x93";

fs::path fixture(const std::string& name) { return fs::path(OGL_TEST_DATA) / "lossless" / name; }

bool python_readers_installed() {
    return std::system("/usr/bin/python3 -c 'import openpyxl, xlrd' >/dev/null 2>&1") == 0;
}

// The differences another reader finds between each original and its copy
// ("" when none).
std::string compare(const std::vector<std::pair<fs::path, fs::path>>& pairs, const fs::path& log) {
    std::string cmd = "/usr/bin/python3 -W ignore '" + std::string(OGL_TEST_DATA) + "/compare_workbooks.py'";
    for (const auto& [original, copy] : pairs) cmd += " '" + original.string() + "' '" + copy.string() + "'";
    cmd += " >'" + log.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
    return "status " + std::to_string(status) + ":\n" + read_file(log);
}

const char* const kFixtures[] = {"openpyxl.xlsx", "handmade.xlsx", "xlwt.xls", "libreoffice.xls", "external.xls"};

struct Change {
    const char* what;
    std::function<void(Book&)> apply;
};

// What the stages do to a workbook that must not disturb the rest.
const Change kChanges[] = {
    {"saved as it was", [](Book&) {}},
    {"every sheet read and written back",
     [](Book& book) {
         for (const auto& s : book.sheets()) s->write(1, 1, s->read_used());
     }},
    {"a sheet with new texts added",
     [](Book& book) {
         wb::Block block(2, 2);
         block.set_text(1, 1, "Новый текст");
         block.set_text(1, 2, " ");
         block.set_number(2, 1, 3);
         book.add_sheet("Добавленный").write(1, 1, block);
     }},
};

TEST(Lossless, AnotherReaderSeesTheSameWorkbook) {
    if (!python_readers_installed()) GTEST_SKIP() << "python3-openpyxl or python3-xlrd not installed";
    test::TempFolder dir;
    std::vector<fs::path> xlsx_copies, xls_copies;
    std::vector<std::pair<fs::path, fs::path>> pairs;
    int n = 0;
    for (const char* name : kFixtures) {
        for (const Change& change : kChanges) {
            SCOPED_TRACE(std::string(name) + ": " + change.what);
            auto book = open_book(fixture(name));
            change.apply(*book);
            const fs::path copy = dir.path() / (std::to_string(++n) + "-" + name);
            ASSERT_NO_THROW(book->save_as(copy, book->format()));
            pairs.emplace_back(fixture(name), copy);
            (book->format() == FileFormat::Xlsx ? xlsx_copies : xls_copies).push_back(copy);
            // The engine reads its own copy as it read the original.
            auto again = open_book(copy);
            ASSERT_GE(again->sheets().size(), book->sheets().size());
            for (std::size_t i = 0; i < book->sheets().size(); ++i) {
                const Sheet& a = *book->sheets()[i];
                const Sheet& b = *again->sheets()[i];
                EXPECT_EQ(a.utf8_name(), b.utf8_name());
                for (int r = 1; r <= a.stored_rows(); ++r)
                    for (int c = 1; c <= static_cast<int>(a.stored_row(r).size()); ++c) {
                        const Cell* x = a.cell(r, c);
                        const Cell* y = b.cell(r, c);
                        if (!x->holds_value()) continue;
                        ASSERT_NE(y, nullptr) << wb::cell_address(r, c);
                        EXPECT_EQ(x->type(), y->type()) << wb::cell_address(r, c);
                        EXPECT_EQ(x->value, y->value) << wb::cell_address(r, c);
                        EXPECT_EQ(x->utf8_text(), y->utf8_text()) << wb::cell_address(r, c);
                    }
            }
        }
    }
    EXPECT_EQ(compare(pairs, dir.path() / "compare.log"), "");
    if (!test::libreoffice_installed()) return;
    // LibreOffice opens every copy (and converts it to the other format).
    EXPECT_TRUE(test::libreoffice_convert(xlsx_copies, dir.path() / "lo", "xls:MS Excel 97"));
    EXPECT_TRUE(test::libreoffice_convert(xls_copies, dir.path() / "lo", "xlsx"));
    for (const auto& copy : xlsx_copies)
        EXPECT_TRUE(fs::exists(dir.path() / "lo" / copy.filename().replace_extension(".xls"))) << copy;
    for (const auto& copy : xls_copies)
        EXPECT_TRUE(fs::exists(dir.path() / "lo" / copy.filename().replace_extension(".xlsx"))) << copy;
    // The chart drawn on a sheet of the LibreOffice fixture is still there in
    // every copy.
    for (const auto& copy : xls_copies) {
        if (copy.filename().string().find("libreoffice") == std::string::npos) continue;
        const sheet::xlsx::ZipIn lo(std::make_shared<const std::string>(
            read_file(dir.path() / "lo" / copy.filename().replace_extension(".xlsx"))));
        // (LibreOffice numbers the charts across the files it converts at once.)
        EXPECT_TRUE(std::any_of(lo.names().begin(), lo.names().end(), [](const std::string& part) {
            return part.rfind("xl/charts/chart", 0) == 0;
        })) << copy;
    }
}

// The stages see Windows-1251 texts, booleans as 1 and 0, errors as their
// texts; the engine keeps each cell's own text and type.
TEST(Lossless, StagesSeeTheWindows1251View) {
    for (const char* name : {"openpyxl.xlsx", "xlwt.xls", "libreoffice.xls"}) {
        SCOPED_TRACE(name);
        auto book = open_book(fixture(name));
        const std::vector<std::string> names{"Bl?tt1", "Caf?", "Caf?", "Синонимы"};
        EXPECT_EQ(book->sheet_names(), names) << "two names alike in Windows-1251 stay two sheets";
        EXPECT_EQ(book->sheets()[1]->utf8_name(), "Caf\xC3\xA9");
        EXPECT_EQ(book->sheets()[2]->utf8_name(), "Caf\xC3\xA8");
        wb::Worksheet& ws = book->worksheet("Bl?tt1");
        const wb::Block block = ws.read(ws.range("A1", "A9"));
        EXPECT_EQ(block.text(1, 1), "Caf? G?the \x97 ? ?");
        EXPECT_EQ(block.at(2, 1), wb::Value::number(1));
        EXPECT_EQ(block.at(3, 1), wb::Value::number(0));
        EXPECT_EQ(block.at(4, 1), wb::Value::text("#N/A"));
        EXPECT_EQ(block.at(5, 1), wb::Value::text("#DIV/0!"));
        EXPECT_EQ(block.text(8, 1), "Статья о Москве");
        EXPECT_EQ(block.text(9, 1), "  ");
        const Sheet& sheet = *book->find_sheet("Bl?tt1");
        EXPECT_EQ(sheet.cell(1, 1)->utf8_text(), kCafe);
        EXPECT_EQ(sheet.cell(2, 1)->type(), CellType::Boolean);
        EXPECT_EQ(sheet.cell(4, 1)->type(), CellType::Error);
        if (std::string(name) == "xlwt.xls") {
            // A NaN number: the #NUM! error to the stages, the number to the file.
            EXPECT_EQ(ws.read(ws.range("A10", "A10")).at(1, 1), wb::Value::text("#NUM!"));
            ASSERT_TRUE(sheet.cell(10, 1)->not_finite());
            EXPECT_TRUE(std::isnan(*sheet.cell(10, 1)->not_finite()));
        }
        EXPECT_EQ(book->worksheet("caf?").read_used().text(1, 1), "первый") << "the first sheet of that spelling";
    }
}

// A value a stage writes that the cell already shows leaves the cell as it
// was; another value makes it a plain number or text.
TEST(Lossless, WritingTheShownValueKeepsTheCell) {
    auto book = open_book(fixture("openpyxl.xlsx"));
    Sheet& sheet = *book->find_sheet("Bl?tt1");
    wb::Block same(2, 1);
    same.set_text(1, 1, "Caf? G?the \x97 ? ?");
    same.set_number(2, 1, 1);
    sheet.write(1, 1, same);
    EXPECT_EQ(sheet.cell(1, 1)->utf8_text(), kCafe);
    EXPECT_EQ(sheet.cell(2, 1)->type(), CellType::Boolean);
    wb::Block other(2, 1);
    other.set_text(1, 1, "Cafe");
    other.set_number(2, 1, 2);
    sheet.write(1, 1, other);
    EXPECT_EQ(sheet.cell(1, 1)->utf8_text(), "Cafe");
    EXPECT_EQ(sheet.cell(2, 1)->type(), CellType::Number);
}

// Parts the engine rewrites say the encoding they are written in; the
// shared strings keep their places, so the macro sheet still finds its texts.
TEST(Lossless, RewrittenPartsKeepTheirMeaning) {
    auto book = open_book(fixture("handmade.xlsx"));
    const std::string bytes = book->to_bytes();
    xlsx::ZipIn zin(std::make_shared<const std::string>(bytes));
    const std::string sheet2 = zin.read("xl/worksheets/sheet2.xml");
    EXPECT_EQ(sheet2.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u) << sheet2.substr(0, 80);
    const std::string sst = zin.read("xl/sharedStrings.xml");
    EXPECT_NE(sst.find(cp1251::to_utf8("<si><t>макрос один</t></si><si><t>макрос два</t></si>")), std::string::npos)
        << sst;
}

}  // namespace
}  // namespace ogl::sheet
