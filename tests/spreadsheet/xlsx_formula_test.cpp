// Formulas of an .xlsx workbook through a save: a cell the program left as
// it was read goes back with its formula; a changed cell, and every cell of
// a shared or array formula one of whose cells changed, is written as its
// value.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include <pugixml.hpp>

#include "common/cp1251.h"
#include "common/lines.h"
#include "libreoffice.h"
#include "spreadsheet/engine.h"
#include "spreadsheet/utf8_text.h"
#include "spreadsheet/xlsx/xlsx.h"
#include "spreadsheet/xlsx/zip_package.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace ogl;
using ogl::sheet::Book;
using ogl::wb::Value;

namespace {

// The one worksheet part of every package built here; each test reads this same part back out of
// saved bytes, so the before and after XML it compares always come from one place.
const char* const kSheetPart = "xl/worksheets/sheet1.xml";

// Every text the tests put into sheet XML or compare with it goes through this one helper: package
// applies it to the rows, and ThroughLibreOffice applies it to the expected D1 formula, so both
// sides of a comparison are converted alike.
std::string utf8(const std::string& text) { return test::utf8_with_check(text); }

// A package of one sheet with these rows (Windows-1251 text), with the
// styles, shared strings and calculation chain a spreadsheet application
// writes beside it.
std::string package(const std::string& rows) {
    // The SpreadsheetML namespace, shared by the workbook, styles, shared strings, calculation
    // chain and worksheet parts below.
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string type = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    // Keyed by part name, so the loop below adds the parts in the map's sorted order, not in the
    // order they are listed here; the calculation chain names C1 and B2, cells that hold formulas
    // in kFormulas.
    const std::map<std::string, std::string> parts = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
             type +
             "sheet.main+xml\"/>"
             "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" +
             type +
             "worksheet+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" ContentType=\"" +
             type +
             "styles+xml\"/>"
             "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" +
             type +
             "sharedStrings+xml\"/>"
             "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"" +
             type + "calcChain+xml\"/></Types>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheets><sheet name=\"" +
                                cp1251::to_utf8("Формулы") + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"" +
             rel +
             "/styles\" Target=\"styles.xml\"/>"
             "<Relationship Id=\"rId3\" Type=\"" +
             rel +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
             "<Relationship Id=\"rId4\" Type=\"" +
             rel + "/calcChain\" Target=\"calcChain.xml\"/></Relationships>"},
        {"xl/styles.xml",
         "<styleSheet xmlns=\"" + main +
             "\"><fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/></font>"
             "</fonts><fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills><borders count=\"1\">"
             "<border/></borders><cellStyleXfs count=\"1\"><xf/></cellStyleXfs><cellXfs count=\"2\"><xf xfId=\"0\"/>"
             "<xf numFmtId=\"2\" xfId=\"0\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>"},
        {"xl/sharedStrings.xml", "<sst xmlns=\"" + main + "\" count=\"0\" uniqueCount=\"0\"/>"},
        {"xl/calcChain.xml", "<calcChain xmlns=\"" + main + "\"><c r=\"C1\" i=\"1\"/><c r=\"B2\"/></calcChain>"},
        {kSheetPart, "<worksheet xmlns=\"" + main + "\"><dimension ref=\"A1:G4\"/><sheetData>" + utf8(rows) +
                         "</sheetData></worksheet>"},
    };
    // Each part is added under its name, and finish() returns the whole package as bytes, ready
    // for load_book or write_file_atomic.
    sheet::xlsx::ZipOut zout;
    for (const auto& [name, bytes] : parts) zout.add(name, bytes);
    return zout.finish();
}

// Formulas of every kind: a number, a text (beyond the code page), an error
// and a boolean result, a formula never calculated (in a formatted cell), a
// shared formula over B2:B4 and an array formula over C2:C4.
const char* const kFormulas =
    "<row r=\"1\"><c r=\"A1\"><v>2</v></c><c r=\"B1\"><v>3</v></c>"
    "<c r=\"C1\"><f aca=\"false\">A1*B1</f><v>6</v></c>"
    "<c r=\"D1\" t=\"str\"><f>IF(A1&gt;1,\"много{check}\",\"мало\")</f><v>много{check}</v></c>"
    "<c r=\"E1\" t=\"e\"><f>A1/0</f><v>#DIV/0!</v></c>"
    "<c r=\"F1\" t=\"b\"><f>A1&gt;B1</f><v>0</v></c>"
    "<c r=\"G1\" s=\"1\"><f>A1+B1</f></c></row>"
    "<row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"B2\"><f t=\"shared\" ref=\"B2:B4\" si=\"0\">A2*10</f><v>30</v></c>"
    "<c r=\"C2\"><f t=\"array\" ref=\"C2:C4\">A2:A4*2</f><v>6</v></c></row>"
    "<row r=\"3\"><c r=\"A3\"><v>1</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>10</v></c>"
    "<c r=\"C3\"><v>2</v></c></row>"
    "<row r=\"4\"><c r=\"A4\"><v>2</v></c><c r=\"B4\"><f t=\"shared\" si=\"0\"/><v>20</v></c>"
    "<c r=\"C4\"><v>4</v></c></row>";

// Opens the package from a shared copy of its bytes and returns one part by name, so tests can
// look at the saved XML as bytes rather than as the engine's model.
std::string part_of(const std::string& package_bytes, const std::string& part) {
    sheet::xlsx::ZipIn zin(std::make_shared<const std::string>(package_bytes));
    return zin.read(part);
}

// The <c> elements of sheet XML as they stand in its bytes, by address.
std::map<std::string, std::string> raw_cells(const std::string& xml) {
    // Keyed by the r attribute; a cell given twice under one address keeps only its last element,
    // because operator[] overwrites.
    std::map<std::string, std::string> out;
    // The pattern `<c r="` is six characters, so the address starts at at+6. For `<c
    // r="A1"><v>2</v></c>` the key is "A1" and the value is the whole element. `<calcChain` never
    // matches, because the pattern needs the space and r=.
    for (auto at = xml.find("<c r=\""); at != std::string::npos; at = xml.find("<c r=\"", at + 1)) {
        const auto open_end = xml.find('>', at);
        // A self-closing `<c .../>` ends at its own '>'; any other element runs through its
        // `</c>`. This relies on no '>' appearing inside the attributes of the opening tag.
        const bool empty = xml[open_end - 1] == '/';
        const auto end = empty ? open_end + 1 : xml.find("</c>", at) + 4;
        const auto quote = xml.find('"', at + 6);
        out[xml.substr(at + 6, quote - at - 6)] = xml.substr(at, end - at);
    }
    return out;
}

// The <f> element inside a raw <c> element, as its bytes; "" when none.
std::string raw_formula(const std::string& cell) {
    // Handles both forms: a shared follower `<f t="shared" si="0"/>` is returned as that one tag,
    // and a master such as `<f ...>A2*10</f>` is returned through its closing tag.
    const auto at = cell.find("<f");
    if (at == std::string::npos) return {};
    const auto open_end = cell.find('>', at);
    const auto end = cell[open_end - 1] == '/' ? open_end + 1 : cell.find("</f>", at) + 4;
    return cell.substr(at, end - at);
}

// Address -> <f> bytes of every cell with a formula.
std::map<std::string, std::string> formulas_of(const std::string& xml) {
    // Cells without an <f> are left out, so the keys are exactly the cells that still carry a
    // formula.
    std::map<std::string, std::string> out;
    for (const auto& [address, cell] : raw_cells(xml))
        if (auto f = raw_formula(cell); !f.empty()) out[address] = f;
    return out;
}

// The ASSERTs on size return only from this helper, so a size mismatch skips the cell loop but not
// the rest of the test. Cells are compared 1-based, and a failure names the address and its text.
void expect_same_values(const wb::Block& a, const wb::Block& b) {
    ASSERT_EQ(a.rows(), b.rows());
    ASSERT_EQ(a.cols(), b.cols());
    for (int r = 1; r <= a.rows(); ++r)
        for (int c = 1; c <= a.cols(); ++c)
            EXPECT_EQ(a.at(r, c), b.at(r, c)) << wb::cell_address(r, c) << " reads \"" << a.text(r, c) << "\"";
}

// Writes through Worksheet::write, as a program edit would, so the engine sees the cell as
// written. Even an unchanged value counts as a write, which the "written there again" case relies
// on.
void put(wb::Worksheet& ws, const char* address, Value v) {
    wb::Block b(1, 1);
    b.at(1, 1) = std::move(v);
    const auto [row, col] = wb::parse_cell_address(address);
    ws.write(row, col, b);
}

using ogl::test::TempFolder;

}  // namespace

// Each case edits a fresh load of the same package and checks which formulas survive the save,
// byte for byte.
TEST(XlsxFormulas, KeptWhileEveryCellOfThemKeepsItsValue) {
    // Built once: its cells and formulas are the reference bytes that every kept cell must match
    // after saving.
    const std::string original = package(kFormulas);
    const auto original_cells = raw_cells(part_of(original, kSheetPart));
    const auto original_formulas = formulas_of(part_of(original, kSheetPart));
    // Nine formula cells: C1 to G1, the shared master B2 with its followers B3 and B4, and the
    // array master C2. C3 and C4 hold only array results, so they carry no <f>.
    const std::set<std::string> all = {"C1", "D1", "E1", "F1", "G1", "B2", "B3", "B4", "C2"};
    ASSERT_EQ(original_formulas.size(), all.size());
    // Takes the set by value, so each case can list only the cells it expects to lose.
    auto all_but = [&](std::set<std::string> gone) {
        std::set<std::string> out;
        for (const auto& a : all)
            if (!gone.count(a)) out.insert(a);
        return out;
    };
    struct Case {
        const char* what;
        std::function<void(wb::Worksheet&)> edit;
        std::set<std::string> kept;
    };
    // Writing C1's own value 6 keeps its formula, while writing "число" there does not; any change
    // inside B2:B4 drops all three shared cells together, and any change in C2:C4 drops C2.
    const std::vector<Case> cases = {
        {"nothing changed", [](wb::Worksheet&) {}, all},
        {"the value a formula cell had written there again", [](wb::Worksheet& ws) { put(ws, "C1", Value::number(6)); },
         all},
        {"a value beside the formulas", [](wb::Worksheet& ws) { put(ws, "H5", Value::text("рядом")); }, all},
        {"a formula cell overwritten", [](wb::Worksheet& ws) { put(ws, "C1", Value::text("число")); }, all_but({"C1"})},
        {"a text result overwritten", [](wb::Worksheet& ws) { put(ws, "D1", Value::text("мало")); }, all_but({"D1"})},
        {"the master of a shared formula overwritten", [](wb::Worksheet& ws) { put(ws, "B2", Value::number(5)); },
         all_but({"B2", "B3", "B4"})},
        {"a cell of a shared formula overwritten", [](wb::Worksheet& ws) { put(ws, "B4", Value::number(5)); },
         all_but({"B2", "B3", "B4"})},
        {"a result of an array formula overwritten", [](wb::Worksheet& ws) { put(ws, "C4", Value::number(7)); },
         all_but({"C2"})},
        {"a result of an array formula emptied", [](wb::Worksheet& ws) { put(ws, "C3", Value()); }, all_but({"C2"})},
        {"rows sorted under the header",
         [](wb::Worksheet& ws) {
             // The expectation keeps the row-1 formulas while the shared and array groups in rows
             // 2 to 4 go.
             ws.sort(wb::SortSpec{1, 0, 0, true});
         },
         all_but({"B2", "B3", "B4", "C2"})},
        {"the sheet cleared and its first values written again",
         [](wb::Worksheet& ws) {
             // A1 and B1 get back the values they had, yet the expectation is empty: clearing the
             // sheet drops every formula, and writing the inputs again does not bring any of them
             // back.
             ws.clear();
             put(ws, "A1", Value::number(2));
             put(ws, "B1", Value::number(3));
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh load for each case, so one case's edit never carries over into the next.
        auto book = sheet::load_book("formulas.xlsx", original);
        wb::Worksheet& ws = book->worksheet("Формулы");
        c.edit(ws);
        const std::string saved = book->to_bytes();
        const std::string xml = part_of(saved, kSheetPart);

        // The formulas kept are the file's own, byte for byte, and their
        // cells come back whole, result and its kind too; no other cell has
        // a formula.
        std::map<std::string, std::string> expected;
        // at() throws if a kept address is not among the original formulas; every address comes
        // from all, which the ASSERT above matched against them.
        for (const auto& a : c.kept) expected[a] = original_formulas.at(a);
        EXPECT_EQ(formulas_of(xml), expected) << xml;
        const auto cells = raw_cells(xml);
        // The whole kept element must equal the original, so its <v> result and its t attribute
        // are unchanged too.
        for (const auto& a : c.kept) EXPECT_EQ(cells.at(a), original_cells.at(a));

        auto again = sheet::load_book("saved.xlsx", saved);
        // Reloading and comparing with the edited worksheet shows that cells which lost their
        // formula still carry the values the program saw.
        expect_same_values(again->worksheet("Формулы").read_used(), ws.read_used());
        // Results last calculated may be stale: calculated again on opening.
        EXPECT_NE(part_of(saved, "xl/workbook.xml").find("fullCalcOnLoad=\"1\""), std::string::npos);
    }
}

// E2 carries the table formula over E2:E3, while E3 holds only a result; overwriting either cell
// drops E2's formula, and B1's own formula stays in every case.
TEST(XlsxFormulas, DataTableGoesWithItsResults) {
    // A one-variable data table: B1 varies A1 over D2:D3, giving E2:E3.
    const std::string original = package(
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f>A1*2</f><v>2</v></c></row>"
        "<row r=\"2\"><c r=\"D2\"><v>5</v></c>"
        "<c r=\"E2\"><f t=\"dataTable\" ref=\"E2:E3\" dt2D=\"0\" dtr=\"0\" r1=\"A1\"/><v>10</v></c></row>"
        "<row r=\"3\"><c r=\"D3\"><v>6</v></c><c r=\"E3\"><v>12</v></c></row>");
    struct Case {
        const char* what;
        const char* address;  // the cell written, or nullptr
        std::set<std::string> kept;
    };
    // Every case writes the number 0; the first case writes nothing and keeps both formulas.
    for (const Case& c : {Case{"nothing changed", nullptr, {"B1", "E2"}}, Case{"a result overwritten", "E3", {"B1"}},
                          Case{"the table's own cell overwritten", "E2", {"B1"}}}) {
        SCOPED_TRACE(c.what);
        auto book = sheet::load_book("table.xlsx", original);
        if (c.address) put(book->worksheet("Формулы"), c.address, Value::number(0));
        std::set<std::string> kept;
        // Only the addresses matter here; the bytes of each formula are checked by the first test.
        for (const auto& [address, f] : formulas_of(part_of(book->to_bytes(), kSheetPart))) kept.insert(address);
        EXPECT_EQ(kept, c.kept);
    }
}

// Each input has a defect in a shared, array or data-table group; the engine must load it, write
// every cell of the defective group as a value and still keep Z9's formula.
TEST(XlsxFormulas, GroupsTheFileHasBrokenAreWrittenAsValues) {
    // Every sheet also holds a formula of its own that nothing disturbs.
    const std::string apart = "<row r=\"9\"><c r=\"Z9\"><f>1+1</f><v>2</v></c></row>";
    struct Case {
        const char* what;
        std::string rows;
        std::set<std::string> kept;
    };
    const std::vector<Case> cases = {
        {"a shared formula without its master",
         "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" si=\"3\"/><v>1</v></c></row>",
         {"Z9"}},
        {"a shared formula with two masters",
         "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A2\" si=\"0\">1</f><v>1</v></c></row>"
         "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" ref=\"A2:A3\" si=\"0\">2</f><v>2</v></c></row>",
         {"Z9"}},
        {"an array formula off the corner of its range",
         "<row r=\"2\"><c r=\"B2\"><f t=\"array\" ref=\"A1:B2\">1</f><v>1</v></c></row>",
         {"Z9"}},
        {"an array formula without a range", "<row r=\"1\"><c r=\"A1\"><f t=\"array\">1</f><v>1</v></c></row>", {"Z9"}},
        {"an array range beyond the sheet",
         "<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:XFE2\">1</f><v>1</v></c></row>",
         {"Z9"}},
        {"an array range over the whole sheet",
         "<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:XFD1048576\">1</f><v>1</v></c></row>",
         {"Z9"}},
        {"a formula inside an array's range",
         "<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A2\">1</f><v>1</v></c></row>"
         "<row r=\"2\"><c r=\"A2\"><f>1+1</f><v>2</v></c></row>",
         {"Z9"}},
        {"overlapping array ranges",
         "<row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A3\">1</f><v>1</v></c></row>"
         "<row r=\"2\"><c r=\"A2\"><f t=\"array\" ref=\"A2:A4\">2</f><v>2</v></c></row>",
         {"Z9"}},
        {"a shared formula whose first result is beyond the numbers",
         "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A2\" si=\"0\">B1*2</f><v>INF</v></c></row>"
         "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>2</v></c></row>",
         {"Z9"}},
        {"a cell of a shared formula given again without it",
         "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A2\" si=\"0\">B1</f><v>1</v></c>"
         "<c r=\"A1\"><v>5</v></c></row>"
         "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>2</v></c></row>",
         {"Z9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Book> book;
        // Loading must accept each of these packages; a throw fails the case before the save is
        // tried.
        ASSERT_NO_THROW(book = sheet::load_book("broken.xlsx", package(c.rows + apart)));
        const std::string saved = book->to_bytes();
        std::set<std::string> kept;
        for (const auto& [address, f] : formulas_of(part_of(saved, kSheetPart))) kept.insert(address);
        EXPECT_EQ(kept, c.kept);
        auto again = sheet::load_book("saved.xlsx", saved);
        // Even with the formulas gone, the values read back the same as those the first load
        // produced.
        expect_same_values(again->worksheet("Формулы").read_used(), book->worksheet("Формулы").read_used());
    }
}

// A spreadsheet application opens the saved file with the formulas that were
// kept and the values of those that were not.
TEST(XlsxFormulas, ThroughLibreOffice) {
    // The test needs soffice, so without it the test is skipped rather than failed.
    if (!test::libreoffice_installed()) GTEST_SKIP() << "soffice is not installed";
    TempFolder dir;
    const fs::path path = dir.path() / "formulas.xlsx";
    // Written to disk and opened by path, so save() below writes back to that same file, the one
    // that is then converted.
    write_file_atomic(path, package(kFormulas));
    auto book = sheet::open_book(path);
    wb::Worksheet& ws = book->worksheet("Формулы");
    // B3 belongs to the shared group B2:B4, so all three of its cells are saved as values.
    put(ws, "B3", Value::number(99));  // the shared formula goes
    put(ws, "H1", Value::text("добавлено"));
    book->save();

    const fs::path out = dir.path() / "out";
    // LibreOffice writes its converted copy under the same file name in out.
    ASSERT_TRUE(test::libreoffice_convert({path}, out, "xlsx"));
    const std::string converted_bytes = read_file(out / path.filename());
    auto converted = sheet::load_book("converted.xlsx", converted_bytes);
    wb::Block want = ws.read_used();
    // G1 had no <v> in the package; LibreOffice calculates it as A1+B1 = 2 + 3 = 5.
    want.at(1, 7) = Value::number(5);  // the formula never calculated is calculated there
    expect_same_values(converted->worksheet("Формулы").read_used(), want);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(part_of(converted_bytes, kSheetPart).c_str()));
    std::map<std::string, std::string> formulas;
    // local-name() matches the <c> and <f> elements whatever namespace prefix the converter
    // writes.
    for (const auto& x : doc.select_nodes("//*[local-name()='c'][*[local-name()='f']]")) {
        const pugi::xml_node c = x.node();
        // child_value returns the formula text with XML escapes resolved, so the D1 expectation
        // below uses a bare '>'.
        formulas[c.attribute("r").value()] = c.first_element_by_path("f").child_value();
    }
    // B2 to B4 are missing because B3 was overwritten; the five row-1 formulas and the array
    // master C2 stay as formulas.
    EXPECT_EQ(formulas, (std::map<std::string, std::string>{{"C1", "A1*B1"},
                                                            {"D1", utf8("IF(A1>1,\"много{check}\",\"мало\")")},
                                                            {"E1", "A1/0"},
                                                            {"F1", "A1>B1"},
                                                            {"G1", "A1+B1"},
                                                            {"C2", "A2:A4*2"}}));
}
