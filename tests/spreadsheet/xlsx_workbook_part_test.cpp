// The workbook part of .xlsx (xlsx/workbook_part.h): which defined names
// the stages get and which stay as the file had them, how a save writes
// them back, asks for calculation on opening, and the part of a new package.
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "spreadsheet/utf8_text.h"
#include "spreadsheet/xlsx/workbook_part.h"

namespace ogl::sheet::xlsx {
namespace {

// The SpreadsheetML main namespace that parse puts on the root element; the expected new package
// part in ThePartOfANewPackage must begin with the same value.
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A workbook part with these elements after <sheets> (Windows-1251 text;
// "{check}" a character the code page lacks), parsed.
void parse(pugi::xml_document& doc, const std::string& rest) {
    // The whole part is assembled as source text and converted in one step, so any "{check}" in
    // rest lands inside the parsed XML; the single sheet is the one every case's range refers to.
    const std::string xml =
        test::utf8_with_check("<workbook xmlns=\"" + kMain +
                              "\"><sheets><sheet name=\"Содержание\" sheetId=\"1\"/></sheets>" + rest + "</workbook>");
    parse_xml(doc, xml, "xl/workbook.xml");
}

// Lists each definedName as name=text followed by ";", converted back to Windows-1251 so it
// compares with the source literals; the "no names at all" case expects "" once the element is
// gone.
std::string names_of(const pugi::xml_document& doc) {
    std::string out;
    for (pugi::xml_node dn : child(doc.document_element(), "definedNames").children())
        out += cp1251::from_utf8(std::string(dn.attribute("name").value()) + "=" + dn.child_value()) + ";";
    return out;
}

TEST(XlsxWorkbookPart, NamesTheStagesGetAndNamesKeptAsTheFileHadThem) {
    struct Case {
        const char* what;
        std::string element;
        std::string model;  // the book's name: "name=range" (R1C1) or "name:formula"; "" when kept
    } cases[] = {
        {"an anchored range", "<definedName name=\"vol\">Содержание!$A$2:$G$41</definedName>",
         "vol=Содержание!R2C1:R41C7"},
        {"a relative range", "<definedName name=\"rel\">Содержание!A2:G41</definedName>", "rel:Содержание!A2:G41"},
        {"a range of a sheet the book lacks", "<definedName name=\"gone\">Нет!$A$1</definedName>", "gone:Нет!$A$1"},
        {"a sheet's own name", "<definedName name=\"loc\" localSheetId=\"0\">Содержание!$A$1</definedName>", ""},
        {"a hidden name", "<definedName name=\"hid\" hidden=\"1\">Содержание!$A$1</definedName>", ""},
        {"a built-in name", "<definedName name=\"_xlnm.Print_Area\">Содержание!$A$1</definedName>", ""},
        {"a name beyond Windows-1251", "<definedName name=\"n{check}\">Содержание!$A$1</definedName>", ""},
        {"a formula beyond Windows-1251", "<definedName name=\"f\">\"{check}\"</definedName>", ""},
    };
    // Each case gets a fresh document, book and state, so a name taken or kept in one case cannot
    // affect the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pugi::xml_document doc;
        parse(doc, "<definedNames>" + c.element + "</definedNames>");
        Book book;
        book.add_sheet("Содержание");
        BookState state;
        read_defined_names(book, state, child(doc.document_element(), "definedNames"));
        std::string model;
        // A name with a range is shown in R1C1 style, otherwise as ":" plus its formula; for
        // example, Содержание!$A$2:$G$41 becomes R2C1:R41C7, rows 2–41 and columns A(1) to G(7).
        for (const Name& n : book.names()) model += n.name + (n.range ? r1c1_reference(*n.range) : ":" + n.formula);
        EXPECT_EQ(model, c.model);
        // In every case a name either goes to the book or is kept as the file had it, and never
        // both.
        EXPECT_EQ(state.kept_names.size(), c.model.empty() ? 1u : 0u);
    }
    // A second spelling of a name the book has stays as the file had it.
    pugi::xml_document doc;
    // vol and VOL differ only in case: the book takes only the first spelling and keeps the second
    // as written.
    parse(doc,
          "<definedNames><definedName name=\"vol\">Содержание!$A$1</definedName>"
          "<definedName name=\"VOL\">Содержание!$A$2</definedName></definedNames>");
    Book book;
    book.add_sheet("Содержание");
    BookState state;
    read_defined_names(book, state, child(doc.document_element(), "definedNames"));
    EXPECT_EQ(book.names().size(), 1u);
    ASSERT_EQ(state.kept_names.size(), 1u);
    // Kept formulas are held as UTF-8, so the expected text is converted from the source encoding.
    EXPECT_EQ(state.kept_names[0].formula, cp1251::to_utf8("Содержание!$A$2"));
}

TEST(XlsxWorkbookPart, ASaveWritesTheKeptNamesAndTheBooks) {
    Book book;
    book.add_sheet("Содержание");
    // Rows 2–41 and columns 1–7, written back as $A$2:$G$41.
    book.set_name(Name{"vol", wb::Range{"Содержание", 2, 1, 41, 7}, {}});
    book.set_name(Name{"Print_Area", wb::Range{"Содержание", 1, 1, 1, 1}, {}});
    // The sheet-local Print_Area (localSheetId 0) is written first, ahead of the book's names. The
    // workbook-level PRINT_AREA clashes with the book's Print_Area in all but case, so the first
    // case's expected output drops it.
    std::vector<KeptName> kept(2);
    kept[0].attributes = {{"name", "Print_Area"}, {"localSheetId", "0"}};
    kept[0].formula = "X";
    kept[1].attributes = {{"name", "PRINT_AREA"}};  // a workbook name the book now defines
    kept[1].formula = "Y";
    // The book's names come out with Print_Area ahead of vol, even though vol was set first. When
    // the part has no definedNames, the new element goes right after sheets and before calcPr.
    struct Case {
        const char* what;
        std::string rest;  // after <sheets>
        std::vector<KeptName> kept;
        bool book_names;
        std::string names;
        std::string order;  // the elements of the part in their order
    } cases[] = {
        {"names where the part had none", "<calcPr/>", kept, true,
         "Print_Area=X;Print_Area=Содержание!$A$1;vol=Содержание!$A$2:$G$41;", "sheets definedNames calcPr "},
        {"names in place of the part's",
         "<definedNames><definedName name=\"old\">1</definedName></definedNames><calcPr/>",
         {},
         true,
         "Print_Area=Содержание!$A$1;vol=Содержание!$A$2:$G$41;",
         "sheets definedNames calcPr "},
        {"no names at all",
         "<definedNames><definedName name=\"old\">1</definedName></definedNames><calcPr/>",
         {},
         false,
         "",
         "sheets calcPr "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pugi::xml_document doc;
        parse(doc, c.rest);
        Book empty;
        // With neither book names nor kept names, the part's old definedNames is removed outright
        // rather than left empty.
        write_defined_names(doc.document_element(), c.book_names ? book : empty, c.kept);
        EXPECT_EQ(names_of(doc), c.names);
        std::string order;
        // The root's children are listed by element name, which checks where definedNames ends up.
        for (pugi::xml_node n : doc.document_element().children()) order += std::string(n.name()) + " ";
        EXPECT_EQ(order, c.order);
    }
}

TEST(XlsxWorkbookPart, CalculationOnOpeningAskedForInItsPlace) {
    struct Case {
        const char* what;
        std::string rest;
        std::string written;
    } cases[] = {
        {"no calcPr", "<definedNames/><bookViews/>", "<definedNames/><calcPr fullCalcOnLoad=\"1\"/><bookViews/>"},
        {"a calcPr of its own", "<calcPr calcId=\"1\"/>", "<calcPr calcId=\"1\" fullCalcOnLoad=\"1\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pugi::xml_document doc;
        parse(doc, c.rest);
        // If there is no calcPr, one with fullCalcOnLoad="1" is inserted between definedNames and
        // bookViews; an existing calcPr keeps its attributes and gets the flag after them.
        calculate_on_load(doc.document_element());
        const std::string xml = serialize(doc);
        // The search covers everything from </sheets> to </workbook>, so it checks both the
        // content and its position; the full XML is printed on failure.
        EXPECT_NE(xml.find("</sheets>" + c.written + "</workbook>"), std::string::npos) << xml;
    }
}

TEST(XlsxWorkbookPart, ThePartOfANewPackage) {
    Book book;
    book.add_sheet("Содержание");
    // This name lies outside Windows-1251 and holds & and <; the expected output escapes those two
    // but leaves >, and numbers sheetId and r:id from 1 in the order the sheets were added.
    book.add_sheet_utf8("\xE2\x9C\x93 & <2>");
    book.set_name(Name{"vol", wb::Range{"Содержание", 2, 1, 41, 7}, {}});
    EXPECT_EQ(new_workbook_part(book),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><workbook xmlns=\"" + kMain +
                  "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" +
                  cp1251::to_utf8("<sheet name=\"Содержание\" sheetId=\"1\" r:id=\"rId1\"/>") +
                  "<sheet name=\"\xE2\x9C\x93 &amp; &lt;2>\" sheetId=\"2\" r:id=\"rId2\"/></sheets><definedNames>" +
                  cp1251::to_utf8("<definedName name=\"vol\">Содержание!$A$2:$G$41</definedName>") +
                  "</definedNames></workbook>");
}

}  // namespace
}  // namespace ogl::sheet::xlsx
