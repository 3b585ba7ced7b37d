// Locale-aware, case-insensitive ordering of Windows-1251 texts: ICU's
// Russian collation at secondary strength (capital and small letters equal,
// "ё" after "е", alphabetical order).
#pragma once

#include <string_view>

namespace ogl {

// Negative, zero or positive as a sorts before, equal to or after b.
int collate_compare(std::string_view a, std::string_view b);

}  // namespace ogl
