// Shared pieces of the .xlsx reader and writer: what the engine keeps of a
// loaded package, XML helpers that ignore namespace prefixes, relationships,
// part names and the escapes of spreadsheet texts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "spreadsheet/book.h"
#include "spreadsheet/formulas.h"
#include "spreadsheet/kept.h"

namespace ogl::sheet::xlsx {

// A defined name written back as the file had it (sheet-scoped, built-in,
// hidden or not expressible in Windows-1251): its attributes and formula, UTF-8.
struct KeptName {
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string formula;
};

// The package a book was loaded from.
struct BookState : FormatState {
    std::shared_ptr<const std::string> original;  // the file's bytes
    std::string workbook_part;                    // "xl/workbook.xml"
    std::string shared_strings_part;              // "" when the file had none
    std::vector<KeptName> kept_names;
};

// What a cell's formula writes back of the file (formulas.h keeps it with
// the cell's origin and its group, and says whether it goes back).
struct FormulaXml {
    std::string element;          // the <f> element, serialized
    std::string cell_attributes;  // other attributes of its <c> than r, s and t (cm, vm...), serialized
    std::string result_type;      // the t of its <c>: "" for a number, "str", "b", "e"...
    std::string cached;           // the text of its <v>, UTF-8
};
using SheetFormulas = KeptFormulas<FormulaXml>;

// A worksheet of that package.
struct SheetState : FormatState {
    std::string part;       // "xl/worksheets/sheet1.xml"
    std::string rel_id;     // its relationship id in the workbook
    std::string name_utf8;  // its name as the file had it
    // Attributes of <row> elements other than r and spans (height, hidden,
    // style...), serialized, by row number.
    std::map<int, std::string> row_attributes;
    // Formulas by their cells, and the groups some of them form.
    SheetFormulas formulas;
};

struct Relationship {
    std::string id;
    std::string type;
    std::string target;  // part name resolved against the source part
    bool external = false;
};

inline constexpr const char* kXmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// A comment standing for the rows or items of a part while the rest of it is
// serialized; they are written in its place.
inline constexpr const char* kRowsMarker = "ogl-rows-go-here-6f1d2c";
inline constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kRelTypeBase = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
inline constexpr const char* kPackageRelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* kContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* kWorksheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
inline constexpr const char* kSharedStringsType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";

// Parses a part; throws SheetError naming the part when the XML is malformed.
void parse_xml(pugi::xml_document& doc, const std::string& bytes, const std::string& part);
// A part as UTF-8; a declaration it kept from the file says so (a part the
// file had in UTF-16 is written back in UTF-8).
std::string serialize(const pugi::xml_document& doc);
// The name without its namespace prefix.
std::string_view local_name(const char* name);
// The prefix of an element's name with its colon ("x:"), or "".
std::string prefix_of(const pugi::xml_node& node);
// The first child element with this local name.
pugi::xml_node child(const pugi::xml_node& node, std::string_view local);
// An attribute by its local name (any prefix).
pugi::xml_attribute attribute(const pugi::xml_node& node, std::string_view local);
// Whether a relationship type ends with "/suffix" (transitional and strict
// packages differ in the rest).
bool has_type(const Relationship& rel, std::string_view suffix);

// "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string rels_part_of(const std::string& part);
// A relationship target resolved against the part it comes from.
std::string resolve_target(const std::string& source_part, std::string_view target);
std::vector<Relationship> parse_relationships(const pugi::xml_document& doc, const std::string& source_part);

// Spreadsheet texts escape characters XML cannot carry as "_xHHHH_".
std::string decode_escapes(std::string_view utf8);
std::string encode_escapes(std::string_view utf8);
// XML text and attribute escaping.
void append_escaped(std::string& out, std::string_view text, bool attribute);

// Case-insensitive ASCII comparison of part names.
bool same_part(std::string_view a, std::string_view b);

}  // namespace ogl::sheet::xlsx
