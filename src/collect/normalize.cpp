#include "collect/normalize.h"

#include "common/integers.h"

#include <cstdint>
#include <limits>

namespace ogl {

namespace {

// One pass of replace-all on s: scans from the left, replaces every
// non-overlapping occurrence and resumes after the inserted text. `hit` is the
// first occurrence. A replacement no longer than the pattern is made in place;
// a longer one is written into `spare` (sized once for the result), which then
// changes places with s.
void replace_all(std::string& s, std::size_t hit, std::string_view pattern, std::string_view with, std::string& spare) {
    if (with.size() <= pattern.size()) {
        // Writing stays behind reading: what is still to be searched is intact.
        using Traits = std::char_traits<char>;
        std::size_t out = hit;
        while (true) {
            Traits::copy(s.data() + out, with.data(), with.size());
            out += with.size();
            const std::size_t pos = hit + pattern.size();
            hit = s.find(pattern, pos);
            const std::size_t stop = hit == std::string::npos ? s.size() : hit;
            Traits::move(s.data() + out, s.data() + pos, stop - pos);
            out += stop - pos;
            if (hit == std::string::npos) break;
        }
        s.resize(out);
        return;
    }
    std::size_t count = 0;
    for (std::size_t at = hit; at != std::string::npos; at = s.find(pattern, at + pattern.size())) ++count;
    spare.clear();
    spare.reserve(s.size() + count * (with.size() - pattern.size()));
    std::size_t pos = 0;
    while (hit != std::string::npos) {
        spare.append(s, pos, hit - pos);
        spare.append(with);
        pos = hit + pattern.size();
        hit = s.find(pattern, pos);
    }
    spare.append(s, pos, std::string::npos);
    s.swap(spare);
}

bool is_trimmed_byte(char c) { return static_cast<unsigned char>(c) <= 32; }

// What a text holds of the bytes and pairs the cleaning replaces: a step
// whose mark is missing cannot find its pattern and is skipped without a search.
enum Mark : unsigned {
    kSpaceSpace = 1,
    kSpaceComma = 2,
    kSpaceDot = 4,
    kDot = 8,
    kComma = 16,
    kBar = 32,
    kEnDash = 64,
};

unsigned marks_of(std::string_view s) {
    unsigned m = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        switch (s[i]) {
            case ' ':
                if (i + 1 < s.size()) {
                    const char next = s[i + 1];
                    if (next == ' ')
                        m |= kSpaceSpace;
                    else if (next == ',')
                        m |= kSpaceComma;
                    else if (next == '.')
                        m |= kSpaceDot;
                }
                break;
            case '.': m |= kDot; break;
            case ',': m |= kComma; break;
            case '|': m |= kBar; break;
            case '\x96': m |= kEnDash; break;
            default: break;
        }
    }
    return m;
}

// Whether the cleaning leaves the text as it is, by one scan: no spaces to
// trim at either end, no pair of spaces, no "...", "|" or en dash pair, no
// space before a comma or a dot, and each comma followed by a space (or
// ending the text), each dot by a space or "-" (or ending the text). The
// spaces the replacements put after such a comma or dot are taken back by the
// second pass over pairs of spaces (and a dash after a dot by ". -"), so a
// text like this comes out of every step unchanged. Most texts of an issue's
// contents are such.
bool is_clean(std::string_view s) {
    if (s.empty()) return true;
    if (is_trimmed_byte(s.front()) || is_trimmed_byte(s.back())) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool last = i + 1 == s.size();
        const char next = last ? '\0' : s[i + 1];
        switch (c) {
            case ' ':
                if (next == ' ' || next == ',' || next == '.') return false;
                break;
            case ',':
                if (next != ' ' && !last) return false;
                break;
            case '.':
                if (next != ' ' && next != '-' && !last) return false;
                break;
            case '|': return false;
            case '\x96':
                if (next == '\x96') return false;
                break;
            default: break;
        }
    }
    return true;
}

}  // namespace

std::string Clean_Text(std::string_view text) {
    if (is_clean(text)) return std::string(text);
    // Windows-1251 bytes: 0x85 ellipsis, 0x96 en dash, 0x97 em dash.
    static constexpr std::string_view kEllipsis = "\x85";
    static constexpr std::string_view kTwoEnDashes = "\x96\x96";
    static constexpr std::string_view kEmDash = "\x97";
    struct Step {
        std::string_view pattern;
        std::string_view with;
        unsigned needs;  // the mark without which the pattern is absent
    };
    static constexpr Step kSteps[] = {
        {"  ", " ", kSpaceSpace},         {"...", kEllipsis, kDot}, {"|", " | ", kBar},   {" ,", ",", kSpaceComma},
        {" .", ".", kSpaceDot},           {",", ", ", kComma},      {".", ". ", kDot},    {". -", ".-", kDot},
        {kTwoEnDashes, kEmDash, kEnDash}, {"  ", " ", kSpaceSpace}, {", ,", ",", kComma}, {". .", ".", kDot},
    };
    std::string s(text);
    std::string spare;
    // The marks stay a superset of what the text holds, with no new scan of
    // the text: a replacement brings in the marks of its own text and, where
    // it starts or ends with a space, a dot or a comma, any pair a space makes
    // with its neighbours. A mark too many costs one search that finds nothing.
    unsigned marks = marks_of(s);
    for (const Step& step : kSteps) {
        if (!(marks & step.needs)) continue;
        const std::size_t hit = s.find(step.pattern);
        if (hit == std::string::npos) continue;
        replace_all(s, hit, step.pattern, step.with, spare);
        marks |= marks_of(step.with);
        const char first = step.with.front(), last = step.with.back();
        if (first == ' ' || first == ',' || first == '.' || last == ' ') marks |= kSpaceSpace | kSpaceComma | kSpaceDot;
    }

    std::size_t last = s.size();
    while (last > 0 && is_trimmed_byte(s[last - 1])) --last;
    s.resize(last);
    std::size_t first = 0;
    while (first < s.size() && is_trimmed_byte(s[first])) ++first;
    s.erase(0, first);
    return s;
}

std::string Pad_Number(std::string_view text) {
    if (text.size() == 1) return "0" + std::string(text);
    return std::string(text);
}

std::optional<int> parse_integer(std::string_view text) { return parse_int(text); }

std::string Normalize_Integer(std::string_view text) {
    const auto value = parse_integer(text);
    if (!value) return std::string(text);
    return std::to_string(*value);
}

bool is_blank(std::string_view text) {
    for (char c : text)
        if (!is_trimmed_byte(c)) return false;
    return true;
}

}  // namespace ogl
