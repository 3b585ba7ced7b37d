// The .xls (BIFF8 in a compound file) format of the engine.
#pragma once

#include <string>

#include "spreadsheet/book.h"

namespace ogl::sheet::xls {

// Whether bytes start like a compound file.
bool looks_like(const std::string& bytes);
// Whether bytes start with the BOF record of Excel 2.0, 3.0 or 4.0 (a bare
// record stream, before the compound files of Excel 5.0): a book the engine
// does not read.
bool looks_like_old_excel(const std::string& bytes);
// Fills an empty book from the file's bytes; throws SheetError naming the reason.
void load(Book& book, std::string bytes);
// The file's bytes for a book (keeping the formatting of a book that came from a file).
std::string save(const Book& book);

}  // namespace ogl::sheet::xls
