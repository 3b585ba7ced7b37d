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
    std::string saved;
    try {
        saved = xls::save(book);
    } catch (const ogl::wb::SheetError&) {
        return 0;  // something .xls cannot hold (a cell past column 256...)
    }
    Book again("", FileFormat::Xls);
    try {
        xls::load(again, saved);
    } catch (const ogl::wb::SheetError&) {
        std::abort();  // the engine cannot read its own file
    }
    return 0;
}
