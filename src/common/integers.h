// Whole numbers written as text in the workbooks' cells: one parser, with
// the differences between the places that read them named as rules.
#pragma once

#include <optional>
#include <string_view>

namespace ogl {

struct IntegerRules {
    bool sign = true;             // a leading '+' or '-' is allowed
    bool leading_spaces = false;  // spaces before the number (or its sign) are skipped
    int max_digits = 0;           // at most this many digits; 0: any number of them (leading zeros)
};

// The number `text` spells in decimal digits under `rules`, or nothing: for an
// empty text, any other character, too many digits or a value outside the
// 32-bit range.
std::optional<int> parse_int(std::string_view text, const IntegerRules& rules = {});

}  // namespace ogl
