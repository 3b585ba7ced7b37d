/*
 * Parses a decimal integer within the 32-bit range under IntegerRules, accumulating it in 64 bits
 * so the range can be checked after the sign is applied.
 */
#include "common/integers.h"

#include <cstdint>
#include <limits>

namespace ogl {

std::optional<int> parse_int(std::string_view text, const IntegerRules& rules) {
    std::size_t i = 0;
    if (rules.leading_spaces)
        while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (rules.sign && i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    // The limit counts every character left after spaces and sign, so with max_digits 2 the text
    // "007" is refused.
    if (rules.max_digits > 0 && text.size() - i > static_cast<std::size_t>(rules.max_digits)) return std::nullopt;
    // The bound is 2147483648, so "-2147483648" parses; the same magnitude unsigned is refused
    // below.
    constexpr std::int64_t kMagnitude = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps the 64-bit value from overflowing on a long text.
        if (value > kMagnitude) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace ogl
