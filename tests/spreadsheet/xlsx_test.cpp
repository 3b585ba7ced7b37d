// The .xlsx format of the embedded engine: files written by a spreadsheet
// application, by another library and by hand; saving over a file keeps
// everything but the cell data and names; broken packages fail clearly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include <pugixml.hpp>

#include "common/cp1251.h"
#include "common/lines.h"
#include "libreoffice.h"
#include "spreadsheet/engine.h"
#include "spreadsheet/xlsx/xlsx.h"
#include "spreadsheet/xlsx/zip_package.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace ogl;
using ogl::sheet::Book;
using ogl::wb::Value;

namespace {

// Every fixture sits in the xlsx folder under the test data root that the build passes in as
// OGL_TEST_DATA.
fs::path fixture(const std::string& name) { return fs::path(OGL_TEST_DATA) / "xlsx" / name; }

using ogl::test::TempFolder;

// Unpacks a whole package into an ordered map from entry name to its unpacked content, so two
// packages can be compared part by part whatever order their entries were stored in.
std::map<std::string, std::string> parts_of(const std::string& bytes) {
    // The reader takes its input as a shared pointer to const bytes, so the string is copied into
    // one here.
    sheet::xlsx::ZipIn zin(std::make_shared<const std::string>(bytes));
    std::map<std::string, std::string> out;
    for (const auto& n : zin.names()) out[n] = zin.read(n);
    return out;
}

// XML text with the quote entities spelled out (serializers differ in them).
std::string unquoted(std::string s) {
    // Each search resumes at the spot just replaced. The replacement is one character and never
    // starts a new entity, so nothing is missed or replaced twice: "a=&quot;1&quot;" becomes
    // "a=\"1\"".
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"&quot;", "\""}, {"&apos;", "'"}})
        for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at)) s.replace(at, from.size(), to);
    return s;
}

// The text between the first "<tag" and its closing "</tag>".
std::string element(const std::string& xml, const std::string& tag) {
    // The opening search matches "<tag" as a prefix, so it also finds "<tag " or "<tag>". Only the
    // first opening and the first closing are used.
    const auto a = xml.find("<" + tag);
    const auto b = xml.find("</" + tag + ">");
    // A missing start or end gives an empty string, so two sheets that both lack the element
    // compare equal.
    if (a == std::string::npos || b == std::string::npos) return {};
    // The closing "</tag>" is the tag plus three characters. For "cols" the end is b + 7, so the
    // slice runs from "<cols" through "</cols>".
    return xml.substr(a, b + tag.size() + 3 - a);
}

// "min-max:width" of every column of the first sheet.
std::vector<std::string> column_widths(const std::map<std::string, std::string>& parts) {
    pugi::xml_document doc;
    // Only the first sheet's part is read. A missing part makes at() throw, and that fails the
    // test.
    doc.load_string(parts.at("xl/worksheets/sheet1.xml").c_str());
    std::vector<std::string> out;
    // A sheet with no cols element yields an empty list, because child() then gives a null node
    // with no children.
    for (auto col : doc.document_element().child("cols").children("col"))
        out.push_back(std::string(col.attribute("min").value()) + "-" + col.attribute("max").value() + ":" +
                      col.attribute("width").value());
    // Entries keep document order, so "1-1:26.79" then "2-4:7.59" means column A, then columns B
    // to D.
    return out;
}

// Whether a cell of the first sheet is shown in a bold font.
bool is_bold(const std::map<std::string, std::string>& parts, const char* address) {
    pugi::xml_document sheet, styles;
    sheet.load_string(parts.at("xl/worksheets/sheet1.xml").c_str());
    styles.load_string(parts.at("xl/styles.xml").c_str());
    // Finds the c element by its r attribute anywhere in the sheet. A cell that is absent counts
    // as not bold.
    const auto cell = sheet.select_node((std::string("//c[@r='") + address + "']").c_str()).node();
    if (!cell) return false;
    // A cell with no s attribute uses style 0, the first entry of cellXfs.
    const int s = cell.attribute("s").as_int(0);
    pugi::xml_node xf = styles.document_element().child("cellXfs").first_child();
    // Steps to the s-th xf, counting from zero. With s = 2 that is the third xf. If the list runs
    // out, xf becomes null, and a null node's fontId reads as 0.
    for (int i = 0; i < s && xf; ++i) xf = xf.next_sibling();
    pugi::xml_node font = styles.document_element().child("fonts").first_child();
    // The same walk through the fonts list by the xf's fontId. A fontId of 1 selects the second
    // font.
    for (int i = 0; i < xf.attribute("fontId").as_int(0) && font; ++i) font = font.next_sibling();
    const auto b = font.child("b");
    // A bare <b/> means bold. Only an explicit val that reads as false, such as "0", turns it off.
    return b && b.attribute("val").as_bool(true);
}

// One-letter shorthands keep the tables of expected cells readable.
Value T(const char* s) { return Value::text(s); }
Value N(double d) { return Value::number(d); }

// One expectation: a sheet name, an A1-style address and the value that single cell must hold.
struct CellCase {
    const char* sheet;
    const char* address;
    Value expected;
};

// Each address is read as a one-cell block, so the value sits at row 1, column 1, counting from
// one. On a mismatch the message shows the cell's text as well.
void expect_cells(Book& book, const std::vector<CellCase>& cases) {
    for (const auto& c : cases) {
        auto& ws = book.worksheet(c.sheet);
        // worksheet() is called for each case, so the cases may mix sheets freely.
        const wb::Block b = ws.read(ws.range(c.address));
        EXPECT_EQ(b.at(1, 1), c.expected) << c.sheet << "!" << c.address << " reads \"" << b.text(1, 1) << "\"";
    }
}

// Name items are numbered from 1 through name_count(). The list keeps the book's own order, which
// the expected NameLists below rely on.
std::vector<std::pair<std::string, std::string>> names_of(const Book& book) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 1; i <= book.name_count(); ++i) {
        const auto n = book.name_item(i);
        out.emplace_back(n.name, n.reference);
    }
    return out;
}

using NameList = std::vector<std::pair<std::string, std::string>>;

// A small valid package whose parts a test replaces or removes.
std::string package(std::map<std::string, std::string> changes, const std::vector<std::string>& remove = {}) {
    // The baseline package has one sheet, S, whose A1 points at shared string 0, the text "a". The
    // tests below derive their broken or unusual packages from it.
    std::map<std::string, std::string> parts = {
        {"[Content_Types].xml",
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
        {"_rels/.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/sharedStrings.xml",
         "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>a</t></si></sst>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
         "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>"},
    };
    // Changes replace or add parts by name. Removals run afterwards, so a part named in both ends
    // up absent.
    for (auto& [k, v] : changes) parts[k] = v;
    for (const auto& k : remove) parts.erase(k);
    sheet::xlsx::ZipOut zout;
    // Parts are added in the map's sorted name order, not in any order a spreadsheet application
    // would use.
    for (auto& [k, v] : parts) zout.add(k, v);
    return zout.finish();
}

std::string sheet_xml(const std::string& rows) {
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
           "</sheetData></worksheet>";
}

// The package with one part damaged: its checksum in both of its headers
// (the data intact), or its compressed data overwritten in the middle.
enum class Damage { Checksum, Data };
std::string damaged(std::string zip, const std::string& part, Damage how) {
    // Searching again from at + 1 finds every copy of the name: the local header's and the central
    // directory's, and any later one.
    for (std::size_t at = zip.find(part); at != std::string::npos; at = zip.find(part, at + 1)) {
        // In a ZIP local file header the name follows 30 fixed bytes that start with the PK\3\4
        // signature. That is how a name hit is told apart from the same text elsewhere.
        if (at >= 30 && zip.compare(at - 30, 4, "PK\x03\x04") == 0) {
            const std::size_t header = at - 30;
            if (how == Damage::Checksum) {
                // The CRC-32 sits at offset 14 of the local header. XOR with 0x5A changes it while
                // leaving the data intact.
                zip[header + 14] = static_cast<char>(zip[header + 14] ^ 0x5A);
            } else {
                // Reads n bytes at offset o as a little-endian number, high byte first in the
                // loop. The bytes 0x34 0x12 give 0x1234.
                const auto le = [&](std::size_t o, int n) {
                    std::size_t v = 0;
                    for (int i = n - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(zip[o + i]);
                    return v;
                };
                // The data starts after the 30-byte header, the name and the extra field. Since at
                // already points past the fixed header, adding the name length (offset 26) and
                // extra length (offset 28) reaches it.
                const std::size_t data = at + le(header + 26, 2) + le(header + 28, 2);
                // The compressed size is the four bytes at offset 18 of the local header.
                const std::size_t packed = le(header + 18, 4);
                // Only the middle third is overwritten, so the headers and the stream's start stay
                // readable. With a packed size of 300, bytes 100 through 199 become 0xFF.
                for (std::size_t i = packed / 3; i < packed * 2 / 3; ++i) zip[data + i] = '\xFF';
            }
        } else if (how == Damage::Checksum && at >= 46 && zip.compare(at - 46, 4, "PK\x01\x02") == 0) {
            // A central directory header has 46 fixed bytes before the name, with the CRC at
            // offset 16. It is changed the same way, so both copies of the checksum agree and only
            // the data check can catch it.
            zip[at - 46 + 16] = static_cast<char>(zip[at - 46 + 16] ^ 0x5A);
        }
    }
    return zip;
}

}  // namespace

// The fixture was saved by a spreadsheet application. It has two sheets, the first with a used
// range that ends at row 5, column 5.
TEST(XlsxRead, FileWrittenBySpreadsheetApplication) {
    auto book = sheet::open_book(fixture("lo_content.xlsx"));
    EXPECT_EQ(book->sheet_names(), (std::vector<std::string>{"Содержание", "Мой лист"}));
    auto& ws = book->worksheet("Содержание");
    const wb::Range used = ws.used_range();
    // used_range counts from one. Its last row and column are those of E5, the farthest cell
    // listed below.
    EXPECT_EQ(used.last_row, 5);
    EXPECT_EQ(used.last_col, 5);
    expect_cells(*book, {
                            {"Содержание", "A1", T("Заголовок")},
                            {"Содержание", "B1", T("Страница")},
                            {"Содержание", "A2", T("Статья о Москве")},
                            {"Содержание", "B2", N(12)},
                            {"Содержание", "C2", N(1995)},
                            {"Содержание", "A3", T("05")},
                            {"Содержание", "B3", N(3.25)},
                            {"Содержание", "C3", N(-7)},
                            {"Содержание", "A4", T("Ёжик в тумане & «кавычки»")},
                            {"Содержание", "B4", Value()},
                            {"Содержание", "C4", N(24)},  // a formula's cached value
                            {"Содержание", "E5", T("Конец")},
                            {"Мой лист", "A1", T("x")},
                            {"Мой лист", "B2", N(42)},
                        });
    // Names come back in R1C1 form. A sheet name containing a space is quoted, one without a space
    // is not.
    EXPECT_EQ(names_of(*book),
              (NameList{{"abc", "='Мой лист'!R1C1:R2C2"}, {"Выпуск_1995_05", "=Содержание!R2C1:R4C3"}}));
    // Loading alone must not mark the book as changed, or a later save would write a file nobody
    // edited.
    EXPECT_FALSE(book->modified());
}

// This fixture was written by another library. Its booleans and its never-calculated formula show
// how values without a cached result are mapped.
TEST(XlsxRead, FileWrittenByAnotherLibrary) {
    auto book = sheet::open_book(fixture("openpyxl.xlsx"));
    expect_cells(*book, {
                            {"Данные", "A1", T("Текст")},
                            {"Данные", "B1", N(1)},  // booleans read as 1 and 0
                            {"Данные", "C1", N(0)},
                            {"Данные", "A2", N(0.1)},
                            {"Данные", "B2", N(1234567890123)},
                            {"Данные", "C2", Value()},  // a formula never calculated
                            {"Данные", "A3", T("  пробелы  ")},
                            {"Данные", "D4", T("последняя")},
                            {"Второй", "A1", T("второй лист")},
                        });
    // The sheet-scoped name and the print area are not workbook names.
    EXPECT_EQ(names_of(*book), (NameList{{"Общее", "=Данные!R1C1:R2C3"}}));
}

// The hand-written fixture covers inline strings, unaddressed cells, escapes, row gaps and element
// prefixes in one package.
TEST(XlsxRead, HandWrittenPartsOfEveryKind) {
    auto book = sheet::open_book(fixture("handmade.xlsx"));
    EXPECT_EQ(book->sheet_names(), (std::vector<std::string>{"Лист1", "Лист с пробелом"}));
    expect_cells(*book, {
                            {"Лист1", "A1", T("простой")},
                            {"Лист1", "B1", T("жир и курсив")},  // runs joined, phonetic run left out
                            {"Лист1", "C1", T("встроенный")},
                            {"Лист1", "A2", N(1)},
                            {"Лист1", "B2", N(2)},
                            {"Лист1", "C2", T("аб")},
                            {"Лист1", "A3", T("#DIV/0!")},  // cells without an address follow each other
                            {"Лист1", "B3", N(0.0015)},
                            {"Лист1", "C3", T("строка\rперевод")},
                            {"Лист1", "A4", T(" ")},
                            {"Лист1", "C4", Value()},
                            {"Лист1", "C5", T("конец")},
                            {"Лист с пробелом", "B2", N(7)},  // prefixed elements
                        });
    // A name whose reference is a formula rather than a range keeps its A1 text with the absolute
    // markers.
    EXPECT_EQ(names_of(*book), (NameList{{"Кавычки", "='Лист с пробелом'!R1C1:R2C2"},
                                         {"Простое", "=Лист1!R2C2"},
                                         {"формула", "=Лист1!$A$1+1"}}));
}

TEST(XlsxSave, RewritesCellsAndNamesKeepingEverythingElse) {
    struct Case {
        const char* file;
        const char* sheet;
    };
    // The same save steps run against each fixture. Each case also names the sheet that receives
    // the new cells.
    for (const Case c :
         {Case{"lo_content.xlsx", "Содержание"}, Case{"openpyxl.xlsx", "Данные"}, Case{"handmade.xlsx", "Лист1"}}) {
        SCOPED_TRACE(c.file);
        // Each case gets its own temporary folder, so the .bak file and the saved copy of one case
        // never meet another's.
        TempFolder dir;
        // The book works on a copy, so the fixture itself stays unchanged for the other tests.
        const fs::path path = dir.copy_of(fixture(c.file));
        // The bytes before saving are needed twice: for the .bak check and for the part-by-part
        // comparison.
        const std::string before = read_file(path);
        auto book = sheet::open_book(path);
        auto& ws = book->worksheet(c.sheet);
        wb::Block b(2, 2);
        b.set_text(1, 1, "Новый текст");
        b.set_text(1, 2, "05");
        b.set_number(2, 1, 2.5);
        b.set_text(2, 2, " с пробелом ");
        // The 2×2 block lands at row 7, column 2, covering B7:C8. That is the R7C2:R8C3 range
        // given to the new name on the next line.
        ws.write(7, 2, b);
        book->add_name("Новое_имя", std::string("=") + c.sheet + "!R7C2:R8C3");
        // The sheet is added only when the book holds exactly two sheets. The next line looks it
        // up by name and needs it to exist, so each fixture listed must open with two sheets.
        book->sheets().size() == 2 ? (void)book->add_sheet("Добавленный") : (void)0;
        book->worksheet("Добавленный").write(1, 1, b);
        // The expected content is read from the in-memory book before saving, so the comparison
        // after reopening checks only what the save wrote.
        const wb::Block expected = ws.read_used();
        const auto expected_names = names_of(*book);
        book->save();
        // A successful save clears the modified flag.
        EXPECT_FALSE(book->modified());

        // The previous file is kept beside it.
        EXPECT_EQ(read_file(path.string() + ".bak"), before);

        // A fresh open of the saved file. Every cell of the used range must equal the pre-save
        // block, including "05" staying text.
        auto again = sheet::open_book(path);
        auto& ws2 = again->worksheet(c.sheet);
        const wb::Block got = ws2.read_used();
        ASSERT_EQ(got.rows(), expected.rows());
        ASSERT_EQ(got.cols(), expected.cols());
        for (int r = 1; r <= got.rows(); ++r)
            for (int col = 1; col <= got.cols(); ++col)
                EXPECT_EQ(got.at(r, col), expected.at(r, col)) << "row " << r << " col " << col;
        EXPECT_EQ(names_of(*again), expected_names);
        // Leading and trailing spaces in a text must survive on a sheet the engine created itself,
        // not only on one it loaded.
        EXPECT_EQ(again->worksheet("Добавленный").read_used().text(2, 2), " с пробелом ");

        // Every part but the cell data, strings, names and package lists is unchanged.
        const auto old_parts = parts_of(before);
        const auto new_parts = parts_of(read_file(path));
        for (const auto& [name, bytes] : old_parts) {
            // These parts hold cells, strings, names or package lists and may be rewritten. Every
            // other part must come through byte for byte.
            if (name.find("worksheets/") != std::string::npos || name == "xl/workbook.xml" ||
                name == "xl/sharedStrings.xml" || name == "[Content_Types].xml" || name == "xl/_rels/workbook.xml.rels")
                continue;
            if (name == "xl/calcChain.xml") {
                // The calculation chain part is dropped rather than kept. The checks below also
                // forbid any leftover reference to it.
                EXPECT_EQ(new_parts.count(name), 0u) << "the chain is left for the applications to rebuild";
                continue;
            }
            ASSERT_EQ(new_parts.count(name), 1u) << name;
            EXPECT_EQ(new_parts.at(name), bytes) << name;
        }
        // Column widths and the rest of the sheet stay as they were.
        const std::string old_sheet = old_parts.at("xl/worksheets/sheet1.xml");
        const std::string new_sheet = new_parts.at("xl/worksheets/sheet1.xml");
        // The whole cols element, column widths included, is compared as text.
        EXPECT_EQ(element(new_sheet, "cols"), element(old_sheet, "cols"));
        // Everything after sheetData is compared after unquoting, because the save may spell quote
        // characters differently from the source file.
        EXPECT_EQ(unquoted(new_sheet.substr(new_sheet.find("</sheetData>"))),
                  unquoted(old_sheet.substr(old_sheet.find("</sheetData>"))));
        EXPECT_EQ(new_sheet.find("calcChain"), std::string::npos);
        // Besides the part itself, no part may still mention the chain, for example in the content
        // types or the workbook relationships.
        for (const auto& [name, bytes] : new_parts) EXPECT_EQ(bytes.find("calcChain"), std::string::npos) << name;
    }
}

TEST(XlsxSave, KeepsStylesAndRowFormatsOfCells) {
    TempFolder dir;
    const fs::path path = dir.copy_of(fixture("handmade.xlsx"));
    auto book = sheet::open_book(path);
    // An empty 5×1 block written at A1 clears A1:A5 in the hand-made file.
    book->worksheet("Лист1").write(1, 1, wb::Block(5, 1));  // empties column A
    book->save();
    const std::string xml = parts_of(read_file(path)).at("xl/worksheets/sheet1.xml");
    // A row's own height and custom-height flag survive, even though the row's cells are
    // rewritten.
    EXPECT_NE(xml.find("<row r=\"2\" ht=\"30\" customHeight=\"1\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<row r=\"4\" hidden=\"1\"/>"), std::string::npos) << "a row keeps its format without cells";
    // The dimension is recomputed from the remaining cells. With column A emptied it starts at B1.
    EXPECT_NE(xml.find("<dimension ref=\"B1:C5\"/>"), std::string::npos) << xml;
    // Sheet-scoped, hidden and built-in names are written back as they were.
    const std::string wbxml = parts_of(read_file(path)).at("xl/workbook.xml");
    // The part is UTF-8, so the expected text is converted from the engine's code page before
    // searching.
    EXPECT_NE(wbxml.find(cp1251::to_utf8("<definedName name=\"Скрытое\" hidden=\"1\">Лист1!$A$1</definedName>")),
              std::string::npos);
    // The print area keeps its built-in name and localSheetId, even though the book does not list
    // it as a workbook name.
    EXPECT_NE(wbxml.find(cp1251::to_utf8("<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Лист1!$A$1:$C$5<")),
              std::string::npos);

    // A second check on the application-written file. It is saved through lo->path(), since the
    // copy's path is not kept in a variable.
    auto lo = sheet::open_book(dir.copy_of(fixture("lo_content.xlsx")));
    lo->worksheet("Содержание").write(1, 1, wb::Block(1, 1));
    lo->save();
    const std::string lo_xml = parts_of(read_file(lo->path())).at("xl/worksheets/sheet1.xml");
    // B1 is untouched by the write at A1, and it must keep its style index and its shared-string
    // type.
    EXPECT_NE(lo_xml.find("<c r=\"B1\" s=\"1\" t=\"s\">"), std::string::npos) << "bold header keeps its style";
}

TEST(XlsxSave, NewWorkbookRoundTripsTrickyTexts) {
    // Each text tests one risk: XML-special characters, CR LF, a literal that looks like an
    // _xHHHH_ escape, a tab, an empty text, and digit strings that must stay text.
    const std::vector<std::string> texts = {
        "Ёлка ёж",     "05", "  края  ", "a & b < c > \"d\"", "строка\r\nперевод", "_x0041_ буквально",
        "табуляция\t", "",   "12",
    };
    TempFolder dir;
    Book book;
    auto& ws = book.add_sheet("Лист 'один' и два");
    // Nine texts plus three numbers make twelve rows. The name added below spans R1C1:R12C1 for
    // that reason.
    wb::Block b(static_cast<int>(texts.size()) + 3, 1);
    for (std::size_t i = 0; i < texts.size(); ++i) b.set_text(static_cast<int>(i) + 1, 1, texts[i]);
    b.set_number(static_cast<int>(texts.size()) + 1, 1, 0.1);
    b.set_number(static_cast<int>(texts.size()) + 2, 1, -1e20);
    b.set_number(static_cast<int>(texts.size()) + 3, 1, 1995);
    ws.write(1, 1, b);
    book.add_sheet("Пустой");
    // Quotes inside a quoted sheet name are doubled, as in the name's reference text.
    book.add_name("Все", "='Лист ''один'' и два'!R1C1:R12C1");
    const fs::path path = dir.path() / "new.xlsx";
    book.save_as(path, sheet::FileFormat::Xlsx);

    auto again = sheet::open_book(path);
    // Reading by an explicit range covers the empty-text row too, which a used-range read might
    // not.
    const wb::Block got = again->worksheet("Лист 'один' и два").read(wb::Range{"Лист 'один' и два", 1, 1, b.rows(), 1});
    for (int r = 1; r <= b.rows(); ++r) EXPECT_EQ(got.at(r, 1), b.at(r, 1)) << "row " << r;
    // A sheet with no cells still reports a used range ending at row 1.
    EXPECT_EQ(again->worksheet("Пустой").used_range().last_row, 1);
    EXPECT_EQ(names_of(*again), (NameList{{"Все", "='Лист ''один'' и два'!R1C1:R12C1"}}));

    // A sheet name the applications refuse is not saved.
    book.add_sheet("a/b");
    // The save fails before writing: the reopen next still finds the two sheets of the earlier
    // save.
    EXPECT_THROW(book.save_as(path, sheet::FileFormat::Xlsx), wb::SheetError);
    EXPECT_EQ(sheet::open_book(path)->sheet_names().size(), 2u) << "the file stays as it was";
}

TEST(XlsxRead, CharactersBeyondTheCodePageBecomeQuestionMarks) {
    const std::string bytes = package({{"xl/sharedStrings.xml",
                                        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                        "<si><t>\xE6\x97\xA5\xE6\x9C\xAC \xD0\xB4\xD0\xB0</t></si></sst>"}});
    Book book;
    // load() fills an existing book from package bytes, without a file.
    sheet::xlsx::load(book, bytes);
    // Characters the code page cannot hold each become one question mark, as the expected text
    // shows. The Cyrillic letters come through unchanged.
    EXPECT_EQ(book.worksheet("S").read_used().text(1, 1), "?? да");
}

TEST(XlsxRead, BrokenInputFailsWithAClearError) {
    const std::string good = read_file(fixture("lo_content.xlsx"));
    // Cells far to the right in many rows would take gigabytes in memory.
    std::string sprawl;
    // Six hundred rows, each with a cell in XFD, the last allowed column.
    for (int r = 1; r <= 600; ++r)
        sprawl += "<row r=\"" + std::to_string(r) + "\"><c r=\"XFD" + std::to_string(r) + "\"><v>1</v></c></row>";
    // Enough rows for a part to take more than a few bytes when packed.
    std::string rows;
    // The values vary, since 7919 × r mod 1000 gives 919, 838, 757 and so on. The part therefore
    // compresses to far more than a few bytes, which gives the damage cases a middle third to
    // corrupt.
    for (int r = 1; r <= 100; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
                std::to_string(r * 7919 % 1000) + "</v></c></row>";
    struct Case {
        const char* what;
        std::string bytes;
        const char* message_part;
    };
    // Each case pairs broken bytes with a fragment the error message must contain: a part name, a
    // cell address or a word of the reason.
    const std::vector<Case> cases = {
        {"zip header only", "PK\x03\x04 not really a zip", "zip"},
        {"truncated package", good.substr(0, good.size() / 2), "zip"},
        {"no workbook part", package({}, {"xl/workbook.xml"}), "xl/workbook.xml"},
        {"the only sheet's part missing", package({}, {"xl/worksheets/sheet1.xml"}), "листа"},
        {"malformed XML", package({{"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>"}}), "XML"},
        {"column beyond the sheet",
         package({{"xl/worksheets/sheet1.xml", sheet_xml("<row><c r=\"XFE1\"><v>1</v></c></row>")}}), "XFE1"},
        {"row beyond the sheet",
         package({{"xl/worksheets/sheet1.xml", sheet_xml("<row r=\"1048577\"><c><v>1</v></c></row>")}}), "1048577"},
        {"string index beyond the table",
         package({{"xl/worksheets/sheet1.xml", sheet_xml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>")}}),
         "A1"},
        {"not a number",
         package({{"xl/worksheets/sheet1.xml", sheet_xml("<row r=\"1\"><c r=\"B1\"><v>abc</v></c></row>")}}), "B1"},
        {"cells beyond memory", package({{"xl/worksheets/sheet1.xml", sheet_xml(sprawl)}}), "ячеек"},
        {"no sheetData", package({{"xl/worksheets/sheet1.xml", "<worksheet/>"}}), "sheetData"},
        {"no sheets", package({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}}), "листа"},
        {"a part's checksum not its data's",
         damaged(package({{"xl/worksheets/sheet1.xml", sheet_xml(rows)}}), "xl/worksheets/sheet1.xml",
                 Damage::Checksum),
         "xl/worksheets/sheet1.xml повреждена: не сходится контрольная сумма"},
        {"a part's compressed data overwritten",
         damaged(package({{"xl/worksheets/sheet1.xml", sheet_xml(rows)}}), "xl/worksheets/sheet1.xml", Damage::Data),
         "xl/worksheets/sheet1.xml повреждена"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // The file name passed here is only a label, since the bytes are given directly.
            sheet::load_book("broken.xlsx", c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const wb::SheetError& e) {
            const std::string msg = e.what();
            // The caller, who chose the file, names it; the engine gives the reason.
            EXPECT_EQ(msg.find("broken.xlsx"), std::string::npos) << msg;
            EXPECT_NE(msg.find(c.message_part), std::string::npos) << msg;
        }
    }
}

// A sheet whose part cannot be found (no relationship, an empty one, one to
// a part the package lacks) is left out; the other sheets are read, and a
// save keeps the workbook's list of sheets as it was.
// Packages other readers open although they stray from the standard open
// here too, and their copies hold the same.
TEST(XlsxRead, StrayPackagesOtherReadersOpen) {
    const struct {
        const char* what;
        std::map<std::string, std::string> parts;
        // The expected A1 text after both opening the stray package and reopening its saved copy.
        // An empty string means A1 must hold no value.
        const char* a1;  // what the stages see of A1
    } cases[] = {
        {"package relationships holding no element", {{"_rels/.rels", "<?xml version=\"1.0\"?>"}}, "a"},
        {"shared strings of the beta format",
         {{"xl/sharedStrings.xml",
           "<sst xmlns=\"http://schemas.microsoft.com/office/excel/2006/2\"><sstItem><t>a</t></sstItem></sst>"}},
         "a"},
        {"an empty text outside a formula",
         {{"xl/worksheets/sheet1.xml", sheet_xml("<row r=\"1\"><c r=\"A1\" t=\"str\"><v></v></c>"
                                                 "<c r=\"B1\"><v>1</v></c></row>")}},
         ""},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = dir.path() / "stray.xlsx";
        // The package is written to disk because save_as needs a book opened from a file.
        write_file_atomic(path, package(c.parts));
        const fs::path copy = dir.path() / "copy.xlsx";
        sheet::open_book(path)->save_as(copy, sheet::FileFormat::Xlsx);
        // The original and its copy must read alike, so the save preserves what the reader made of
        // the stray input.
        for (const fs::path& file : {path, copy}) {
            auto book = sheet::open_book(file);
            const sheet::Cell* a1 = book->find_sheet("S")->cell(1, 1);
            EXPECT_EQ(a1 ? a1->value.as_text() : "", c.a1) << file.filename();
            // holds_value must be true exactly when a text is expected. The empty-text case
            // therefore requires a cell with no value, or no cell at all.
            EXPECT_EQ(a1 != nullptr && a1->holds_value(), *c.a1 != '\0') << file.filename();
        }
    }
}

TEST(XlsxRead, SheetsWithoutTheirPartAreLeftOut) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
    // Five sheets, three of which cannot be read: NoRel refers to an id missing from the
    // relationships, Empty has an empty id, and Gone points at a part the package lacks.
    const std::string bytes = package({
        {"xl/workbook.xml",
         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"NoRel\" sheetId=\"2\" r:id=\"rId9\"/>"
         "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
         "<sheet name=\"Empty\" sheetId=\"3\" r:id=\"\"/>"
         "<sheet name=\"Gone\" sheetId=\"4\" r:id=\"rId4\"/>"
         "<sheet name=\"T\" sheetId=\"5\" r:id=\"rId5\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" +
             rel +
             "\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"rId4\" Type=\"" +
             rel +
             "\" Target=\"worksheets/gone.xml\"/>"
             "<Relationship Id=\"rId5\" Type=\"" +
             rel +
             "\" Target=\"worksheets/sheet5.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
             "sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/worksheets/sheet5.xml", sheet_xml("<row r=\"2\"><c r=\"B2\"><v>7</v></c></row>")},
    });
    TempFolder dir;
    const fs::path path = dir.path() / "partial.xlsx";
    write_file_atomic(path, bytes);
    auto book = sheet::open_book(path);
    // Only S and T remain, in workbook order. The package's sheet1 part still supplies S's A1.
    EXPECT_EQ(book->sheet_names(), (std::vector<std::string>{"S", "T"}));
    EXPECT_EQ(book->worksheet("S").read_used().text(1, 1), "a");
    EXPECT_EQ(book->worksheet("T").read_used().text(2, 2), "7");
    // The immediately called lambda builds the one-cell block in place.
    book->worksheet("T").write(3, 1, [] {
        wb::Block b(1, 1);
        b.set_text(1, 1, "новое");
        return b;
    }());
    book->save();
    const auto parts = parts_of(read_file(path));
    // After the save, the workbook part still lists the sheets that were left out, so another
    // reader sees the same sheet list as before.
    EXPECT_NE(parts.at("xl/workbook.xml").find("name=\"NoRel\""), std::string::npos);
    EXPECT_NE(parts.at("xl/workbook.xml").find("name=\"Gone\""), std::string::npos);
    auto again = sheet::open_book(path);
    EXPECT_EQ(again->sheet_names(), (std::vector<std::string>{"S", "T"}));
    EXPECT_EQ(again->worksheet("T").read_used().text(3, 1), "новое");
}

TEST(XlsxSave, NeverOverwritesChangesOfAnotherProgram) {
    TempFolder dir;
    const fs::path path = dir.copy_of(fixture("lo_content.xlsx"));
    auto book = sheet::open_book(path);

    // Another program saves the file; the engine's copy has no changes: refresh re-reads.
    auto other = sheet::open_book(path);
    // Writing an empty block and then the text gives a real change, so the other book's save has
    // something to write.
    other->worksheet("Мой лист").write(1, 1, wb::Block(1, 1));
    wb::Block x(1, 1);
    x.set_text(1, 1, "чужое");
    other->worksheet("Мой лист").write(1, 1, x);
    other->save();
    wb::Worksheet& ws = book->worksheet("Мой лист");
    // With no unsaved changes, refresh re-reads the file and reports true because it changed on
    // disk.
    EXPECT_TRUE(book->refresh());
    EXPECT_EQ(ws.read_used().text(1, 1), "чужое") << "the sheet reference stays valid";
    // A second refresh finds nothing new and returns false.
    EXPECT_FALSE(book->refresh());

    // Both change it: the second save fails and leaves both versions intact.
    x.set_text(1, 1, "второе чужое");
    other->worksheet("Мой лист").write(1, 1, x);
    other->save();
    const std::string theirs = read_file(path);
    x.set_text(1, 1, "моё");
    book->worksheet("Мой лист").write(1, 1, x);
    // Refresh refuses when the book has unsaved changes, and leaves them in place.
    EXPECT_FALSE(book->refresh()) << "unsaved changes are not thrown away";
    // The file changed on disk since this book last read it, so the save throws instead of writing
    // over the other program's version.
    EXPECT_THROW(book->save(), wb::SheetError);
    EXPECT_EQ(read_file(path), theirs);
    EXPECT_EQ(book->worksheet("Мой лист").read_used().text(1, 1), "моё");
    // The failed save leaves the book marked as modified, so the change can still be saved later.
    EXPECT_TRUE(book->modified());

    // A file another program deleted holds nothing to protect: it is written anew.
    fs::remove(path);
    // With the file gone there is nothing to compare against, so the save goes ahead.
    EXPECT_NO_THROW(book->save());
    EXPECT_EQ(sheet::open_book(path)->worksheet("Мой лист").read_used().text(1, 1), "моё");
}

// A workbook the engine writes, converted by a real spreadsheet application,
// has the same values and names, and keeps its column widths and styles.
TEST(XlsxRoundTrip, ThroughLibreOffice) {
    // The round trip needs the soffice converter and is skipped where it is not installed.
    if (!test::libreoffice_installed()) GTEST_SKIP() << "soffice is not installed";
    TempFolder dir;
    const fs::path path = dir.copy_of(fixture("lo_content.xlsx"));
    auto book = sheet::open_book(path);
    wb::Block b(2, 3);
    b.set_text(1, 1, "Добавлено движком");
    b.set_text(1, 2, "007");
    b.set_number(1, 3, 0.125);
    b.set_number(2, 3, 1234567);
    book->worksheet("Содержание").write(6, 1, b);
    book->add_name("Выпуск_1996_01", "=Содержание!R6C1:R7C3");
    book->save();

    const fs::path out = dir.path() / "out";
    // The converter writes into the out folder under the same file name, which the next line
    // opens.
    ASSERT_TRUE(test::libreoffice_convert({path}, out, "xlsx"));
    auto converted = sheet::open_book(out / path.filename());

    EXPECT_EQ(converted->sheet_names(), book->sheet_names());
    for (const auto& name : book->sheet_names()) {
        const wb::Block want = book->worksheet(name).read_used();
        const wb::Block got = converted->worksheet(name).read_used();
        ASSERT_EQ(got.rows(), want.rows()) << name;
        ASSERT_EQ(got.cols(), want.cols()) << name;
        for (int r = 1; r <= want.rows(); ++r)
            for (int c = 1; c <= want.cols(); ++c)
                EXPECT_EQ(got.at(r, c), want.at(r, c)) << name << " row " << r << " col " << c;
    }
    EXPECT_EQ(names_of(*converted), names_of(*book));
    const auto conv_parts = parts_of(read_file(out / path.filename()));
    // The widths are compared with those of the untouched fixture, so both the engine's save and
    // the conversion must keep them.
    const auto orig_parts = parts_of(read_file(fixture("lo_content.xlsx")));
    EXPECT_EQ(column_widths(conv_parts), column_widths(orig_parts));
    EXPECT_EQ(column_widths(conv_parts), (std::vector<std::string>{"1-1:26.79", "2-4:7.59"}));
    // The header cells A1 to C1 stay bold and a data cell does not, so styles survive both the
    // engine's save and the conversion.
    for (const char* cell : {"A1", "B1", "C1"}) EXPECT_TRUE(is_bold(conv_parts, cell)) << cell;
    EXPECT_FALSE(is_bold(conv_parts, "A2"));
}
