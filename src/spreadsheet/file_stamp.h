// The stamp of a workbook's file (Book::FileStamp): what the engine knew of
// the file when it last loaded or saved it.
#pragma once

#include <cstdint>
#include <filesystem>

#include "spreadsheet/book.h"

namespace ogl::sheet {

// The stamp of the file at `path` whose bytes hash to `hash` (unknown when
// the file cannot be looked at).
Book::FileStamp stamp_of(const std::filesystem::path& path, std::uint64_t hash);
// Whether the file on disk is no longer what the engine last loaded or saved.
bool changed_on_disk(const std::filesystem::path& path, const Book::FileStamp& stamp);

}  // namespace ogl::sheet
