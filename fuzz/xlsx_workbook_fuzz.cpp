// Fuzzes the workbook part of .xlsx (xl/workbook.xml): the sheets it lists
// and their relationships, the defined names, and its writing back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "xlsx_part.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return ogl::fuzz::fuzz_package_part("xl/workbook.xml", std::string(reinterpret_cast<const char*>(data), size));
}
