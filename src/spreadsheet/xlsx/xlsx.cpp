/*
 * Recognizes a zip package by its first four bytes; load and save throw SheetError for every book
 * they are given.
 */
#include "spreadsheet/xlsx/xlsx.h"

namespace ogl::sheet::xlsx {

bool looks_like(const std::string& bytes) { return bytes.size() >= 4 && bytes.compare(0, 4, "PK\x03\x04") == 0; }

void load(Book&, const std::string&) { throw SheetError("the .xlsx format is not supported yet"); }

std::string save(const Book&) { throw SheetError("the .xlsx format is not supported yet"); }

}  // namespace ogl::sheet::xlsx
