// Fuzzes the shared-strings part of .xlsx (xl/sharedStrings.xml): its
// reading, and its writing back with the strings a save keeps in place.
#include <cstddef>
#include <cstdint>
#include <string>

#include "xlsx_part.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return ogl::fuzz::fuzz_package_part("xl/sharedStrings.xml", std::string(reinterpret_cast<const char*>(data), size));
}
