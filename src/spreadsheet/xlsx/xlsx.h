// The .xlsx (Office Open XML package) format of the engine.
#pragma once

#include <string>

#include "spreadsheet/book.h"

namespace ogl::sheet::xlsx {

// Whether bytes start like a zip package.
bool looks_like(const std::string& bytes);
// Fills an empty book from the file's bytes; throws SheetError naming the reason.
void load(Book& book, std::string bytes);
// The file's bytes for a book: for a book that came from a file, only the cell
// data of the sheets and the defined names are rewritten, every other part
// kept as it was, and a cell still holding the value it was read with keeps
// its formula; a new book gets a minimal valid package.
std::string save(const Book& book);

}  // namespace ogl::sheet::xlsx
