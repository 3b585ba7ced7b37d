#include "collect/normalize.h"

#include <cstdint>
#include <limits>

namespace ogl {

namespace {

// One pass of replace-all: scans from the left, replaces every
// non-overlapping occurrence and resumes after the inserted text.
std::string replace_all(std::string_view text, std::string_view pattern, std::string_view with) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::size_t pos = 0;
    while (true) {
        const std::size_t hit = text.find(pattern, pos);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(pos, hit - pos));
        out.append(with);
        pos = hit + pattern.size();
    }
    out.append(text.substr(pos));
    return out;
}

bool is_trimmed_byte(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string Clean_Text(std::string_view text) {
    // Windows-1251 bytes: 0x85 ellipsis, 0x96 en dash, 0x97 em dash.
    static constexpr std::string_view kEllipsis = "\x85";
    static constexpr std::string_view kTwoEnDashes = "\x96\x96";
    static constexpr std::string_view kEmDash = "\x97";
    struct Step {
        std::string_view pattern;
        std::string_view with;
    };
    static constexpr Step kSteps[] = {
        {"  ", " "},   {"...", kEllipsis}, {"|", " | "},    {" ,", ","},   {" .", "."},    {",", ", "},
        {".", ". "},   {". -", ".-"},      {kTwoEnDashes, kEmDash}, {"  ", " "}, {", ,", ","}, {". .", "."},
    };
    std::string s(text);
    for (const Step& step : kSteps)
        if (s.find(step.pattern) != std::string::npos) s = replace_all(s, step.pattern, step.with);

    std::size_t first = 0;
    while (first < s.size() && is_trimmed_byte(s[first])) ++first;
    std::size_t last = s.size();
    while (last > first && is_trimmed_byte(s[last - 1])) --last;
    return s.substr(first, last - first);
}

std::string Pad_Number(std::string_view text) {
    if (text.size() == 1) return "0" + std::string(text);
    return std::string(text);
}

std::optional<int> parse_integer(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Past the 32-bit range (with room for the minimum's magnitude).
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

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
