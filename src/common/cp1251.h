// Windows-1251 text: every text inside the program is a std::string of
// Windows-1251 bytes. Conversion happens only at the edges (workbook files,
// the window, the terminal). A character the code page lacks becomes '?'.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ogl::cp1251 {

// Conversions. Malformed UTF-8 sequences and lone surrogates become '?'.
// With `exact` given, it tells whether the result spells the text exactly
// (no character became '?').
std::string from_utf8(std::string_view utf8, bool* exact = nullptr);
std::string to_utf8(std::string_view text);
std::string from_utf16(std::u16string_view utf16, bool* exact = nullptr);
std::u16string to_utf16(std::string_view text);
// The same into `out`, whose room is kept for the next text; returns whether
// any unit is above 0xFF (a .xls text then takes two bytes a character).
bool to_utf16(std::string_view text, std::u16string& out);
// A path as a Windows-1251 text for a message: the file system's UTF-8 name
// converted once, where the message is made.
std::string path_text(const std::filesystem::path& path);
// Appends the UTF-8 bytes of one code point.
void append_utf8(std::string& out, char32_t cp);
// The code point of one byte.
char32_t to_unicode(unsigned char byte);

// Byte classes of the code page.
inline bool is_ascii_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
inline bool is_ascii_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }
inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
// Cyrillic capitals А..Я are bytes 192..223, small а..я 224..255; Ё is 168, ё 184.
inline bool is_cyr_upper(unsigned char c) { return c >= 192 && c <= 223; }
inline bool is_cyr_lower(unsigned char c) { return c >= 224; }

// Upper-casing: ASCII letters, а..я to А..Я, ё to Ё and the other small
// letters of the code page to their capitals; every other byte unchanged.
unsigned char upper(unsigned char c);
std::string upper(std::string_view text);
unsigned char lower(unsigned char c);
std::string lower(std::string_view text);

}  // namespace ogl::cp1251
