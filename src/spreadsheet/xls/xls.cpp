#include "spreadsheet/xls/xls.h"

#include <algorithm>

#include "spreadsheet/xls/biff.h"
#include "spreadsheet/xls/biff5.h"
#include "spreadsheet/xls/cfb.h"
#include "spreadsheet/xls/records.h"

namespace ogl::sheet::xls {

bool looks_like(const std::string& bytes) {
    static const unsigned char kMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return bytes.size() >= 8 && std::equal(kMagic, kMagic + 8, reinterpret_cast<const unsigned char*>(bytes.data()));
}

bool looks_like_old_excel(const std::string& bytes) { return bytes.size() >= 4 && is_old_excel_bof(le16(bytes, 0)); }

void load(Book& book, std::string bytes) {
    const cfb::Streams streams = cfb::read(bytes);
    std::string().swap(bytes);  // the file is read: only its streams are needed
    if (!streams.has_workbook && !streams.has_book)
        throw SheetError("неподдерживаемый файл .xls: в составном файле нет потока книги (Workbook или Book)");
    // The BOF says the version; a few writers put Excel 5.0/95 records
    // into a "Workbook" stream.
    const std::string& stream = streams.has_workbook ? streams.workbook : streams.book;
    if (is_biff5_stream(stream)) {
        read_biff5_workbook(book, stream);
    } else {
        read_workbook(book, stream);
    }
}

std::string save(const Book& book) { return cfb::write(write_workbook(book)); }

}  // namespace ogl::sheet::xls
