// Fuzzes the Excel 5.0/95 reader. Input that is a compound file gives its
// "Book" (or "Workbook") stream; anything else is taken as the stream itself,
// so that mutations reach the records directly. What the reader accepts, the
// .xls writer must save and the reader must read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "spreadsheet/book.h"
#include "spreadsheet/xls/biff5.h"
#include "spreadsheet/xls/cfb.h"
#include "spreadsheet/xls/xls.h"
#include "xls_round_trip.h"

using ogl::sheet::Book;
using ogl::sheet::FileFormat;
namespace xls = ogl::sheet::xls;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string stream(reinterpret_cast<const char*>(data), size);
    if (xls::looks_like(stream)) {
        try {
            xls::cfb::Streams streams = xls::cfb::read(stream);
            stream = streams.has_book ? streams.book : streams.workbook;
        } catch (const ogl::wb::SheetError&) {
            return 0;
        }
    }
    if (!xls::is_biff5_stream(stream)) return 0;
    Book book("", FileFormat::Xls);
    try {
        xls::read_biff5_workbook(book, stream);
    } catch (const ogl::wb::SheetError&) {
        return 0;
    }
    check_xls_round_trip(book);
    return 0;
}
