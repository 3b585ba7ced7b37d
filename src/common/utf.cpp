/*
 * Converts between UTF-8 and UTF-16 one code point at a time, putting U+FFFD wherever the input
 * cannot be decoded; the UTF-8 side is written through cp1251::append_utf8.
 */
#include "common/utf.h"

#include "common/cp1251.h"

namespace ogl::utf {

std::u16string to_utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int len = 1;
        char32_t cp = c;
        if (c >= 0x80) {
            // The high bits of the lead byte give the length; any other byte here gives 0, which
            // fails below. Example: 0xC3 0xA9 has len 2, cp starts at 0x03 and becomes (0x03 << 6)
            // | 0x29 = 0xE9.
            len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
            cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
            bool ok = len != 0 && i + static_cast<std::size_t>(len) <= s.size();
            for (int k = 1; ok && k < len; ++k) {
                const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
                if ((cc & 0xC0) != 0x80) ok = false;
                cp = (cp << 6) | (cc & 0x3F);
            }
            // Only the lead byte is consumed on failure, so the bytes after it are decoded again
            // as fresh sequences.
            if (!ok) {
                cp = 0xFFFD;
                len = 1;
            }
        }
        // Code points above the basic plane become a pair: U+1F600 minus 0x10000 is 0xF600, giving
        // 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::string to_utf8(std::u16string_view utf16) {
    std::string utf8;
    // Each UTF-16 unit makes at most three UTF-8 bytes, and a pair's four bytes fit in its six.
    utf8.reserve(utf16.size() * 3);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone half of a pair cannot be UTF-8
        }
        cp1251::append_utf8(utf8, cp);
    }
    return utf8;
}

}  // namespace ogl::utf
