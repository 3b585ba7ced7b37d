// The compound file container of .xls workbooks: a small FAT file system in
// one file. The reader walks every chain with bounds and loop checks, so a
// damaged file fails with a clear SheetError; the writer makes a fresh
// version 3 file holding the one "Workbook" stream.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ogl::sheet::xls::cfb {

// The streams of the root storage that matter to a workbook.
struct Streams {
    bool has_workbook = false;  // a "Workbook" stream (BIFF8)
    bool has_book = false;      // a "Book" stream (BIFF5 and older)
    std::string workbook;       // the bytes of "Workbook"
    std::string book;           // the bytes of "Book" when there is no "Workbook"
};

// Reads the root storage of a compound file. Throws SheetError.
Streams read(std::string_view file);

// A version 3 compound file (512-byte sectors) holding `stream` as
// "Workbook". The stream is zero-padded to at least 4096 bytes so that it
// lives in the normal FAT, never in the mini stream. The file is made in the
// stream's own buffer: a stream with file_size(its size) bytes reserved is
// not copied.
std::string write(std::string stream);
// The size of the file write() makes of a stream of `stream_size` bytes.
std::size_t file_size(std::size_t stream_size);

}  // namespace ogl::sheet::xls::cfb
