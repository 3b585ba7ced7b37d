#include "spreadsheet/xls/xls.h"

namespace ogl::sheet::xls {

bool looks_like(const std::string& bytes) {
    static const unsigned char kMagic[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return bytes.size() >= 8 && std::equal(kMagic, kMagic + 8, reinterpret_cast<const unsigned char*>(bytes.data()));
}

void load(Book&, const std::string&) { throw SheetError("the .xls format is not supported yet"); }

std::string save(const Book&) { throw SheetError("the .xls format is not supported yet"); }

}  // namespace ogl::sheet::xls
