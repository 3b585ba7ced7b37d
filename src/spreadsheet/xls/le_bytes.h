// Little-endian fields of the .xls formats (BIFF records and the compound
// file around them): read at an offset, appended, or set at an offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ogl::sheet::xls {

// Two bytes at off, low byte first: 0x34 0x12 give 0x1234. The caller must make sure off + 2 <=
// size.
inline std::uint16_t le16(std::string_view b, std::size_t off) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[off]) |
                                      (static_cast<unsigned char>(b[off + 1]) << 8));
}
// The u16 at off + 2 becomes the high half; needs four bytes from off.
inline std::uint32_t le32(std::string_view b, std::size_t off) {
    return static_cast<std::uint32_t>(le16(b, off)) | (static_cast<std::uint32_t>(le16(b, off + 2)) << 16);
}

// Appends v low byte first, growing the string.
inline void put16(std::string& b, std::uint16_t v) {
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    b.append(bytes, 2);
}
inline void put32(std::string& b, std::uint32_t v) {
    const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                           static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    b.append(bytes, 4);
}

// Overwrites bytes in place, so the string must already reach off + 2; set32 needs off + 4.
inline void set16(std::string& b, std::size_t off, std::uint16_t v) {
    b[off] = static_cast<char>(v & 0xFF);
    b[off + 1] = static_cast<char>(v >> 8);
}
inline void set32(std::string& b, std::size_t off, std::uint32_t v) {
    set16(b, off, static_cast<std::uint16_t>(v & 0xFFFF));
    set16(b, off + 2, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace ogl::sheet::xls
