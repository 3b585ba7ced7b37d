#include "spreadsheet/xls/xls.h"

#include <algorithm>

#include "spreadsheet/xls/biff.h"
#include "spreadsheet/xls/cfb.h"

namespace ogl::sheet::xls {

bool looks_like(const std::string& bytes) {
    static const unsigned char kMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return bytes.size() >= 8 && std::equal(kMagic, kMagic + 8, reinterpret_cast<const unsigned char*>(bytes.data()));
}

void load(Book& book, const std::string& bytes) {
    const cfb::Streams streams = cfb::read(bytes);
    if (!streams.has_workbook) {
        if (streams.has_book)
            throw SheetError(
                "unsupported .xls file: the workbook is in an old format (BIFF5, Excel 5.0/95), only Excel 97-2003 "
                "files are read");
        throw SheetError("файл .xls не поддерживается: в составном файле нет потока Workbook");
    }
    read_workbook(book, streams.workbook);
}

std::string save(const Book& book) { return cfb::write(write_workbook(book)); }

}  // namespace ogl::sheet::xls
