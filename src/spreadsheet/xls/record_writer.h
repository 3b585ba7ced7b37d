// Writing BIFF8 records: data longer than a record holds goes on in CONTINUE
// records; a record of a few bytes (a cell, a ROW) is built on the stack and
// appended in one go. And the texts the records carry, one or two bytes a
// character.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "spreadsheet/book.h"
#include "spreadsheet/xls/le_bytes.h"
#include "spreadsheet/xls/limits.h"
#include "spreadsheet/xls/records.h"

namespace ogl::sheet::xls {

// Appends a record; data longer than a record holds goes on in CONTINUE records.
inline void record(std::string& out, std::uint16_t type, std::string_view data) {
    std::size_t pos = 0;
    do {
        const std::size_t n = std::min(kMaxRecordData, data.size() - pos);
        const std::uint16_t t = pos == 0 ? type : rt::kContinue;
        const char header[4] = {static_cast<char>(t & 0xFF), static_cast<char>(t >> 8), static_cast<char>(n & 0xFF),
                                static_cast<char>(n >> 8)};
        out.append(header, 4);
        if (n != 0) out.append(data.data() + pos, n);
        pos += n;
    } while (pos < data.size());
}

// A record of a few bytes (a cell, a ROW), built on the stack and appended
// to the stream in one go: most of a sheet's records are such.
class ShortRecord {
public:
    void u8(unsigned v) { b_[n_++] = static_cast<char>(v); }
    void u16(std::uint16_t v) {
        b_[n_++] = static_cast<char>(v & 0xFF);
        b_[n_++] = static_cast<char>(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void bytes(const void* p, std::size_t k) {
        std::memcpy(b_ + n_, p, k);
        n_ += k;
    }
    void to(std::string& out, std::uint16_t type) {
        const std::size_t size = n_ - 4;
        b_[0] = static_cast<char>(type & 0xFF);
        b_[1] = static_cast<char>(type >> 8);
        b_[2] = static_cast<char>(size & 0xFF);
        b_[3] = static_cast<char>(size >> 8);
        out.append(b_, n_);
    }

private:
    char b_[32];
    std::size_t n_ = 4;
};

// Text as UTF-16, and whether it needs two bytes per character (anything
// beyond Latin-1, Cyrillic included).
std::u16string utf16(const std::string& text);
bool is_wide(const std::u16string& s);
void put_chars(std::string& b, std::u16string_view s, bool wide);
// ShortXLUnicodeString (8-bit count).
std::string short_string(const std::u16string& s);

// Refuses to write a book: what it holds cannot go into an .xls file.
[[noreturn]] void refuse(const std::string& why);

}  // namespace ogl::sheet::xls
