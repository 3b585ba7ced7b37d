// A small .xlsx package around one part a fuzz target varies: the fuzzer's
// bytes become that part, the other parts stay those of a one-sheet workbook
// with shared strings. What the reader accepts, the writer must save and the
// reader must read back.
#pragma once

#include <cstdlib>
#include <string>

#include "spreadsheet/book.h"
#include "spreadsheet/xlsx/xlsx.h"
#include "spreadsheet/xlsx/zip_package.h"

namespace ogl::fuzz {

// The workbook part used unless the fuzzer varies it: one sheet whose r:id matches rId1 of the
// workbook relationships, and a defined name over that sheet's A1:B2, the cells the sheet part
// fills.
inline const char* const kWorkbookPart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
    "<definedNames><definedName name=\"all\">S!$A$1:$B$2</definedName></definedNames></workbook>";
// The shared strings used unless varied: two entries, one plain and one of two runs whose second
// keeps a leading space; count and uniqueCount both match the two entries.
inline const char* const kSharedStringsPart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"2\" uniqueCount=\"2\">"
    "<si><t>a</t></si><si><r><t>b</t></r><r><t xml:space=\"preserve\"> c</t></r></si></sst>";

// Reads, saves and reads back the package with `part` replaced by `bytes`.
inline int fuzz_package_part(const std::string& part, const std::string& bytes) {
    // Only an exact part name replaces a default; any other name leaves both defaults, so the
    // package is then the fixed one.
    const std::string workbook = part == "xl/workbook.xml" ? bytes : kWorkbookPart;
    const std::string strings = part == "xl/sharedStrings.xml" ? bytes : kSharedStringsPart;
    std::string package;
    {
        // The writer lives only in this block; `finish` hands back the archive bytes that both
        // loads read from memory.
        sheet::xlsx::ZipOut zip;
        zip.add("[Content_Types].xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
        zip.add("_rels/.rels",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                "Target=\"xl/workbook.xml\"/></Relationships>");
        zip.add("xl/workbook.xml", workbook);
        zip.add("xl/_rels/workbook.xml.rels",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet1.xml\"/>"
                "<Relationship Id=\"rId2\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
                "Target=\"sharedStrings.xml\"/></Relationships>");
        zip.add("xl/sharedStrings.xml", strings);
        // A1 and B1 are shared-string indexes 0 and 1, A2 the number 2, and B2 the formula A2*2
        // with cached value 4; a varied strings part with fewer entries leaves those indexes
        // unmatched.
        zip.add("xl/worksheets/sheet1.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><f>A2*2</f><v>4</v></c></row>"
                "</sheetData></worksheet>");
        package = zip.finish();
    }
    sheet::Book book("", sheet::FileFormat::Xlsx);
    // Only `SheetError` is caught, so an input the reader rejects that way ends the run as
    // uninteresting; any other exception escapes to the fuzzer.
    try {
        sheet::xlsx::load(book, package);
    } catch (const wb::SheetError&) {
        return 0;
    }
    std::string saved;
    try {
        // A book the reader accepted can still fail to save; only `SheetError` is treated as such
        // a refusal.
        saved = sheet::xlsx::save(book);
    } catch (const wb::SheetError&) {
        return 0;  // something the package cannot hold (a sheet name it refuses...)
    }
    sheet::Book again("", sheet::FileFormat::Xlsx);
    try {
        // Reading back its own output is the one step where a `SheetError` aborts, so the fuzzer
        // keeps the input that caused it.
        sheet::xlsx::load(again, saved);
    } catch (const wb::SheetError&) {
        std::abort();  // the engine cannot read its own file
    }
    // Every path that returns gives 0, the value libFuzzer expects from its target.
    return 0;
}

}  // namespace ogl::fuzz
