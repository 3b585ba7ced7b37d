/*
 * Converts between Windows-1251 bytes and Unicode and changes letter case within the code page.
 * One forward table gives the code point of each byte from 128 up; two reverse tables, built from
 * it at compile time and checked by a static_assert, give the byte of a code point. The UTF-8 and
 * UTF-16 readers write at most one byte per character into a buffer sized to their input. They
 * turn malformed input or characters the code page lacks into '?' and report the loss through the
 * optional exact flag.
 */
#include "common/cp1251.h"

#include <array>

namespace ogl::cp1251 {
namespace {

// Code points of bytes 128..255 (0xFFFD: the one undefined byte, 0x98).
constexpr std::array<char32_t, 128> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Indexed by byte minus 128; holds the byte that upper() returns for each byte of the upper half,
// and kLower does the same for lower().
constexpr std::array<unsigned char, 128> kUpper = {
    128, 129, 130, 129, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 128, 145, 146, 147, 148, 149,
    150, 151, 152, 153, 138, 155, 140, 141, 142, 143, 160, 161, 161, 163, 164, 165, 166, 167, 168, 169, 170, 171,
    172, 173, 174, 175, 176, 177, 178, 178, 165, 181, 182, 183, 168, 185, 170, 187, 163, 189, 189, 175, 192, 193,
    194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215,
    216, 217, 218, 219, 220, 221, 222, 223, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205,
    206, 207, 208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223,
};

constexpr std::array<unsigned char, 128> kLower = {
    144, 131, 130, 131, 132, 133, 134, 135, 136, 137, 154, 139, 156, 157, 158, 159, 144, 145, 146, 147, 148, 149,
    150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 162, 162, 188, 164, 180, 166, 167, 184, 169, 186, 171,
    172, 173, 174, 191, 176, 177, 179, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 190, 190, 191, 224, 225,
    226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245, 246, 247,
    248, 249, 250, 251, 252, 253, 254, 255, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237,
    238, 239, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255,
};

// The bytes of code points, by direct lookup: one table below U+04A0 (Latin-1
// signs and Cyrillic), one for U+2000..U+212F (dashes, quotes, "№", "€").
// Zero marks a code point the code page lacks.
constexpr char32_t kPunctuationBase = 0x2000;
// Inverts the entries of kHigh whose code points fall in [base, base + N): slot cp - base holds
// byte 128 + i. Every other slot stays zero, which is free as a marker because each byte written
// is at least 128.
template <std::size_t N>
constexpr std::array<unsigned char, N> reverse_table(char32_t base) {
    std::array<unsigned char, N> t{};
    for (std::size_t i = 0; i < 128; ++i)
        if (kHigh[i] != 0xFFFD && kHigh[i] >= base && kHigh[i] < base + N)
            t[kHigh[i] - base] = static_cast<unsigned char>(128 + i);
    return t;
}
// 0x4A0 slots from zero and 0x130 slots from U+2000; a code point indexes its table after
// subtracting the base.
constexpr auto kLowReverse = reverse_table<0x4A0>(0);
constexpr auto kPunctuationReverse = reverse_table<0x130>(kPunctuationBase);

// Every character of the code page is in one of the two tables.
constexpr bool tables_cover_code_page() {
    // Looks up each defined byte's code point as byte_of does and demands the same byte back. An
    // entry outside both ranges fails, as does an earlier byte sharing a code point with a later
    // one.
    for (std::size_t i = 0; i < 128; ++i) {
        const char32_t cp = kHigh[i];
        if (cp == 0xFFFD) continue;
        const unsigned char byte = cp < kLowReverse.size() ? kLowReverse[cp]
                                   : cp >= kPunctuationBase && cp - kPunctuationBase < kPunctuationReverse.size()
                                       ? kPunctuationReverse[cp - kPunctuationBase]
                                       : 0;
        if (byte != 128 + i) return false;
    }
    return true;
}
// Runs at compile time, so a change to kHigh that leaves a byte unreachable stops the build
// instead of yielding '?' at run time.
static_assert(tables_cover_code_page());

}  // namespace

// Standard UTF-8 of one code point in one to four bytes, chosen by its size. For example, U+0410
// gives 0xC0|0x10 and 0x80|0x10, that is D0 90.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Bytes below 128 are their own code points; the undefined byte comes back as 0xFFFD, which the
// callers here replace by '?'.
char32_t to_unicode(unsigned char byte) { return byte < 128 ? static_cast<char32_t>(byte) : kHigh[byte - 128]; }

namespace {

// The byte of a code point; false when the code page lacks it.
inline bool byte_of(char32_t cp, unsigned char& byte) {
    // ASCII, U+0000 included, maps to itself before the tables, so zero from a table can only mean
    // the character is absent.
    if (cp < 128) {
        byte = static_cast<unsigned char>(cp);
        return true;
    }
    byte = 0;
    if (cp < kLowReverse.size())
        byte = kLowReverse[cp];
    else if (cp >= kPunctuationBase && cp - kPunctuationBase < kPunctuationReverse.size())
        byte = kPunctuationReverse[cp - kPunctuationBase];
    return byte != 0;
}

}  // namespace

// Decodes UTF-8 one character at a time; exact, when given, is set to whether no character became
// '?'.
std::string from_utf8(std::string_view s, bool* exact) {
    // Never longer than its UTF-8: written in place, cut to size at the end.
    std::string out(s.size(), '\0');
    char* o = out.data();
    bool lost = false;
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            ++i;
            continue;
        }
        // Most of the texts are Russian: the letters А..я (U+0410..U+044F)
        // straight to their bytes C0..FF.
        if ((c == 0xD0 || c == 0xD1) && i + 1 < s.size()) {
            const unsigned char next = static_cast<unsigned char>(s[i + 1]);
            // D0 90..BF are U+0410..U+043F and D1 80..8F are U+0440..U+044F, so one addition gives
            // the byte: D0 B0 gives 0xB0 + 0x30 = 0xE0. Other D0 or D1 pairs take the general
            // path.
            if (c == 0xD0 ? next >= 0x90 && next <= 0xBF : next >= 0x80 && next <= 0x8F) {
                *o++ = static_cast<char>(c == 0xD0 ? next + 0x30 : next + 0x70);
                i += 2;
                continue;
            }
        }
        // The lead byte sets the length and its payload bits; a continuation byte, or any byte
        // from F8 up, leaves len at zero.
        int len = 0;
        char32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        }
        // A bad lead, or a sequence cut off by the end, costs one '?' and one byte. The bytes
        // after it are read again as leads, and each stray continuation byte gives its own '?'.
        if (len == 0 || i + len > s.size()) {
            *o++ = '?';
            lost = true;
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // A lead followed by a non-continuation byte also gives one '?' and resumes at the next
        // byte, which is then decoded on its own.
        if (!ok) {
            *o++ = '?';
            lost = true;
            ++i;
            continue;
        }
        unsigned char byte = 0;
        // A well-formed character outside both tables is one '?', however many bytes it took.
        if (!byte_of(cp, byte)) {
            byte = '?';
            lost = true;
        }
        *o++ = static_cast<char>(byte);
        i += len;
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    if (exact) *exact = !lost;
    return out;
}

// ASCII is copied and other bytes are encoded through kHigh; every code point there is below
// U+10000, so three bytes a character are enough.
std::string to_utf8(std::string_view text) {
    // At most three bytes a character (U+2000 and up): written in place, cut
    // to size at the end.
    std::string out(text.size() * 3, '\0');
    char* o = out.data();
    for (char ch : text) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            *o++ = static_cast<char>(byte);
            continue;
        }
        char32_t cp = kHigh[byte - 128];
        // The undefined byte is written as '?', which then takes the one-byte branch.
        if (cp == 0xFFFD) cp = U'?';
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

// At most one byte per UTF-16 unit, so the output fits in s.size() bytes and is cut to what was
// written.
std::string from_utf16(std::u16string_view s, bool* exact) {
    std::string out(s.size(), '\0');
    char* o = out.data();
    bool lost = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t u = s[i];
        if (u < 0x80) {
            *o++ = static_cast<char>(u);
            continue;
        }
        // One subtraction and one addition: U+0430 gives 0x20 + 0xC0 = 0xE0.
        if (u >= 0x0410 && u <= 0x044F) {  // А..я
            *o++ = static_cast<char>(u - 0x0410 + 0xC0);
            continue;
        }
        unsigned char byte = 0;
        bool found = false;
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A pair is a character outside the code page; a lone half is malformed.
            if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) ++i;
        } else if (u < 0xDC00 || u > 0xDFFF) {
            // A lone low surrogate leaves found false and becomes '?', as does any unit neither
            // table holds.
            found = byte_of(u, byte);
        }
        if (!found) {
            byte = '?';
            lost = true;
        }
        *o++ = static_cast<char>(byte);
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    if (exact) *exact = !lost;
    return out;
}

// Widens byte by byte through a 256-entry table built once; out is resized to one unit per byte
// and its old contents overwritten.
bool to_utf16(std::string_view text, std::u16string& out) {
    // Each byte's unit, the one byte the code page leaves undefined as '?'.
    static const auto kUnits = [] {
        std::array<char16_t, 256> units{};
        for (int b = 0; b < 256; ++b) {
            const char32_t cp = to_unicode(static_cast<unsigned char>(b));
            units[static_cast<std::size_t>(b)] = cp == 0xFFFD ? u'?' : static_cast<char16_t>(cp);
        }
        return units;
    }();
    out.resize(text.size());
    // The OR of all units exceeds 0xFF exactly when some unit does, since a unit of 0x100 or more
    // sets a bit above the low eight. The result therefore tells whether the text holds any
    // character beyond U+00FF.
    char16_t widest = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = kUnits[static_cast<unsigned char>(text[i])];
        out[i] = unit;
        widest |= unit;
    }
    return widest > 0xFF;
}

std::u16string to_utf16(std::string_view text) {
    std::u16string out;
    to_utf16(text, out);
    return out;
}

// ASCII letters move by 32 between cases; the upper half goes through kUpper, indexed by byte
// minus 128.
unsigned char upper(unsigned char c) {
    if (c < 128) return is_ascii_lower(c) ? static_cast<unsigned char>(c - 32) : c;
    return kUpper[c - 128];
}

unsigned char lower(unsigned char c) {
    if (c < 128) return is_ascii_upper(c) ? static_cast<unsigned char>(c + 32) : c;
    return kLower[c - 128];
}

std::string upper(std::string_view text) {
    std::string out(text);
    for (auto& ch : out) ch = static_cast<char>(upper(static_cast<unsigned char>(ch)));
    return out;
}

std::string lower(std::string_view text) {
    std::string out(text);
    for (auto& ch : out) ch = static_cast<char>(lower(static_cast<unsigned char>(ch)));
    return out;
}

// The path's narrow string is read as UTF-8; characters the code page lacks become '?', and that
// loss is not reported.
std::string path_text(const std::filesystem::path& path) { return from_utf8(path.string()); }

}  // namespace ogl::cp1251
