// Fuzzes the .xls reader. Input that is a compound file is read as a file;
// anything else is taken as a Workbook stream and wrapped in a compound file
// first, so that mutations reach the records directly. What the reader
// accepts, the writer must save and the reader must read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "spreadsheet/book.h"
#include "spreadsheet/xls/cfb.h"
#include "spreadsheet/xls/xls.h"
#include "xls_round_trip.h"

using ogl::sheet::Book;
using ogl::sheet::FileFormat;
namespace xls = ogl::sheet::xls;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!xls::looks_like(bytes)) bytes = xls::cfb::write(bytes);
    Book book("", FileFormat::Xls);
    try {
        xls::load(book, bytes);
    } catch (const ogl::wb::SheetError&) {
        return 0;
    }
    check_xls_round_trip(book);
    return 0;
}
