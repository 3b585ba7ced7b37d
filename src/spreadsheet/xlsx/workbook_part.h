// The workbook part (xl/workbook.xml): where a package keeps it, its
// defined names, the calculation it asks for on opening, and the part of a
// new package. The list of sheets, which ties the part to the sheets' parts
// and relationships, is read and written with the package (xlsx_read.cpp,
// xlsx_write.cpp).
#pragma once

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "spreadsheet/book.h"
#include "spreadsheet/xlsx/package.h"
#include "spreadsheet/xlsx/zip_package.h"

namespace ogl::sheet::xlsx {

// The workbook part's name as the package relationships give it;
// "xl/workbook.xml" when they give none or are damaged.
std::string workbook_part_of(const ZipIn& zin);

// Reads the <definedNames> of the part: a name the stages can use (of the
// workbook, within Windows-1251, neither hidden nor built-in, its first
// spelling) into the book's names, a range when its reference is anchored
// to a sheet of the book, else its formula; any other into the kept names.
void read_defined_names(Book& book, BookState& state, const pugi::xml_node& names);
// Fills <definedNames> of the part's root (creating or removing it) with
// the kept names and the book's; a workbook name of the book replaces a
// kept one of the same identity.
void write_defined_names(pugi::xml_node root, const Book& book, const std::vector<KeptName>& kept);
// Sets fullCalcOnLoad on the part's <calcPr>, adding the element in its
// place when the part has none.
void calculate_on_load(pugi::xml_node root);
// The prefix the part uses for the relationships namespace ("r:"),
// declaring it when the part has none.
std::string relationship_prefix(pugi::xml_node root);
// The part of a new package: its sheets, in the book's order, as
// relationships rId1, rId2... and the book's names.
std::string new_workbook_part(const Book& book);

}  // namespace ogl::sheet::xlsx
