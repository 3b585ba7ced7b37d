/*
 * Turns text into the byte forms that BIFF8 records carry: UTF-16 from Windows-1251, a check for
 * any character needing two bytes, little-endian character output and a string with a one-byte
 * count. refuse stops a save with a SheetError.
 */
#include "spreadsheet/xls/record_writer.h"

#include <algorithm>

#include "common/cp1251.h"

namespace ogl::sheet::xls {

std::u16string utf16(const std::string& text) { return cp1251::to_utf16(text); }

bool is_wide(const std::u16string& s) {
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c > 0xFF; });
}

void put_chars(std::string& b, std::u16string_view s, bool wide) {
    const std::size_t at = b.size();
    b.resize(at + s.size() * (wide ? 2 : 1));
    char* out = b.data() + at;
    for (char16_t c : s) {
        *out++ = static_cast<char>(c & 0xFF);
        if (wide) *out++ = static_cast<char>(c >> 8);
    }
}

std::string short_string(const std::u16string& s) {
    std::string b;
    const bool wide = is_wide(s);
    b.push_back(static_cast<char>(s.size()));
    b.push_back(wide ? 1 : 0);
    put_chars(b, s, wide);
    return b;
}

void refuse(const std::string& why) { throw SheetError("Не могу сохранить книгу в формате .xls: " + why); }

}  // namespace ogl::sheet::xls
