// The limits of the .xls format (BIFF8), in one place for its readers and
// writers.
#pragma once

#include <cstddef>

namespace ogl::sheet::xls {

constexpr int kMaxRows = 65536;
constexpr int kMaxCols = 256;
// The most characters of a cell's text (and of any 16-bit counted string).
constexpr std::size_t kMaxTextLength = 32767;
// The most characters of a sheet's or a defined name's name (an 8-bit
// count; the applications make sheet names of at most 31).
constexpr std::size_t kMaxNameLength = 255;
// Largest data of one record; longer data goes on in CONTINUE records.
constexpr std::size_t kMaxRecordData = 8224;

}  // namespace ogl::sheet::xls
