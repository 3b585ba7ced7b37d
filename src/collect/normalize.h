// Cleaning of the cell texts read from the issue workbooks: spacing and
// punctuation (Clean_Text), a two-character issue number (Pad_Number) and a
// page number in plain decimal form (Normalize_Integer). Pure functions on
// Windows-1251 texts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ogl {

// Twelve replace-all passes in a fixed order, then a trim of every leading and
// trailing byte up to and including the space:
//   "  "->" ", "..."->"…", "|"->" | ", " ,"->",", " ."->".", ","->", ",
//   "."->". ", ". -"->".-", "––"->"—", "  "->" ", ", ,"->",", ". ."->"."
// Each pass scans once from the left; replaced text is not scanned again.
std::string Clean_Text(std::string_view text);

// "5" -> "05"; any text that is not exactly one character long is returned as is.
std::string Pad_Number(std::string_view text);

// A text that parses as an integer is written in plain decimal ("007" -> "7",
// "+5" -> "5", "-03" -> "-3"); any other text is returned unchanged.
std::string Normalize_Integer(std::string_view text);

// Parses an optional sign followed by at least one decimal digit (leading
// zeros allowed), the value within the signed 32-bit range; nothing else, so
// blanks around the number or an empty text do not parse.
std::optional<int> parse_integer(std::string_view text);

// Whether a text is empty or made only of bytes up to and including the space.
bool is_blank(std::string_view text);

}  // namespace ogl
