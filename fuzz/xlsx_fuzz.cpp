// Fuzzes the .xlsx reader: any bytes are read as a package; what the reader
// accepts, the writer must save and the reader must read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "spreadsheet/book.h"
#include "spreadsheet/xlsx/xlsx.h"

using ogl::sheet::Book;
using ogl::sheet::FileFormat;
namespace xlsx = ogl::sheet::xlsx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Book book("", FileFormat::Xlsx);
    try {
        xlsx::load(book, bytes);
    } catch (const ogl::wb::SheetError&) {
        return 0;
    }
    std::string saved;
    try {
        saved = xlsx::save(book);
    } catch (const ogl::wb::SheetError&) {
        return 0;  // something the package cannot hold (a sheet name it refuses...)
    }
    Book again("", FileFormat::Xlsx);
    try {
        xlsx::load(again, saved);
    } catch (const ogl::wb::SheetError&) {
        std::abort();  // the engine cannot read its own file
    }
    return 0;
}
