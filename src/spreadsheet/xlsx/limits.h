// The limits of the .xlsx format and the bounds the engine sets on what it
// reads of a package, in one place for its reader and writer.
#pragma once

#include <cstdint>

#include "workbook/workbook.h"

namespace ogl::sheet::xlsx {

constexpr int kMaxRows = wb::kMaxRows;
constexpr int kMaxCols = wb::kMaxCols;
// The most characters of a sheet's name the applications accept.
constexpr std::size_t kMaxSheetNameLength = 31;
// The largest part the engine reads (uncompressed).
constexpr std::uint64_t kMaxPartSize = 512ull * 1024 * 1024;
// The most entries a package may have.
constexpr std::int64_t kMaxEntries = 100000;

}  // namespace ogl::sheet::xlsx
