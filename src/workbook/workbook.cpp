/*
 * Turns numbers and cell values into text, and converts between column numbers, A1 addresses and
 * (row, column) pairs. An address out of range or badly formed throws SheetError.
 */
#include "workbook/workbook.h"

#include <charconv>
#include <cmath>

namespace ogl::wb {

std::string number_to_text(double n) {
    // Whole numbers below 1e15 in magnitude print through long long, which holds them exactly: 3.0
    // gives "3" and -0.0 gives "0". Anything else takes to_chars' shortest form that reads back to
    // the same double, e.g. 0.1 gives "0.1".
    if (std::isfinite(n) && n == std::floor(n) && std::fabs(n) < 1e15) {
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(n));
        return std::string(buf, res.ptr);
    }
    if (std::isnan(n)) return "NaN";
    if (std::isinf(n)) return n > 0 ? "INF" : "-INF";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, res.ptr);
}

const std::string& Value::empty_text() {
    static const std::string empty;
    return empty;
}

std::string Value::as_text() const {
    switch (kind_) {
        case Kind::Empty: return {};
        case Kind::Text: return payload_.text->text;
        case Kind::Number: return number_to_text(payload_.number);
    }
    return {};
}

std::string column_letters(int col) {
    std::string s;
    while (col > 0) {
        // Bijective base 26 with no zero digit. 28 gives rem 1 ('B'), then col 1 gives rem 0
        // ('A'), so "AB". 26 gives "Z", and 0 or less gives "".
        const int rem = (col - 1) % 26;
        s.insert(s.begin(), static_cast<char>('A' + rem));
        col = (col - 1) / 26;
    }
    return s;
}

std::string cell_address(int row, int col) { return column_letters(col) + std::to_string(row); }

std::pair<int, int> parse_cell_address(std::string_view a) {
    std::size_t i = 0;
    // An optional "$" is accepted before the letters and before the digits, and so are lowercase
    // letters: "$b$3" gives {3, 2}, as (row, column).
    if (i < a.size() && a[i] == '$') ++i;
    long col = 0;
    const std::size_t letters_start = i;
    while (i < a.size()) {
        char ch = a[i];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        if (ch < 'A' || ch > 'Z') break;
        // The bound is tested after each letter here and each digit below, so col and row never
        // pass kMaxCols or kMaxRows and cannot overflow.
        col = col * 26 + (ch - 'A' + 1);
        if (col > kMaxCols) throw SheetError("Недопустимый адрес ячейки: " + std::string(a));
        ++i;
    }
    if (i == letters_start) throw SheetError("Недопустимый адрес ячейки: " + std::string(a));
    if (i < a.size() && a[i] == '$') ++i;
    long row = 0;
    const std::size_t digits_start = i;
    while (i < a.size() && a[i] >= '0' && a[i] <= '9') {
        row = row * 10 + (a[i] - '0');
        if (row > kMaxRows) throw SheetError("Недопустимый адрес ячейки: " + std::string(a));
        ++i;
    }
    // No letters, no digits, any trailing character, or row 0 ("A0") is rejected.
    if (i == digits_start || i != a.size() || row < 1) throw SheetError("Недопустимый адрес ячейки: " + std::string(a));
    return {static_cast<int>(row), static_cast<int>(col)};
}

}  // namespace ogl::wb
