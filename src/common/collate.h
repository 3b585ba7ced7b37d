// Locale-aware, case-insensitive ordering of Windows-1251 texts: ICU's
// Russian collation at secondary strength (capital and small letters equal,
// "ё" after "е", alphabetical order).
#pragma once

#include <string>
#include <string_view>

namespace ogl {

// Negative, zero or positive as a sorts before, equal to or after b.
int collate_compare(std::string_view a, std::string_view b);

// The collation key of a text: two keys compared bytewise (as std::string)
// order like collate_compare of their texts. Cheaper than repeated
// collate_compare when one text takes part in many comparisons (sorting).
std::string collate_key(std::string_view text);

}  // namespace ogl
