// Fuzzes the compound-file reader of .xls workbooks: any bytes are read as a
// compound file. What it reads as a workbook stream, the writer must put into
// a file of its own that reads back to the same stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "spreadsheet/book.h"
#include "spreadsheet/xls/cfb.h"

namespace cfb = ogl::sheet::xls::cfb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    cfb::Streams streams;
    try {
        streams = cfb::read(bytes);
    } catch (const ogl::wb::SheetError&) {
        return 0;
    }
    if (!streams.has_workbook) return 0;
    cfb::Streams again;
    try {
        again = cfb::read(cfb::write(streams.workbook));
    } catch (const ogl::wb::SheetError&) {
        std::abort();  // the reader cannot read the writer's file
    }
    // The writer pads a short stream with zeros.
    if (!again.has_workbook || again.workbook.compare(0, streams.workbook.size(), streams.workbook) != 0) std::abort();
    return 0;
}
