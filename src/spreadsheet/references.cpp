// References and names as the spreadsheet applications spell them: the
// validity of defined and sheet names, R1C1 and A1 references read and made.
#include <algorithm>

#include "common/cp1251.h"
#include "spreadsheet/book.h"

namespace ogl::sheet {

namespace {

// A byte allowed inside a defined name in its Windows-1251 form: ASCII letters and digits, '_',
// '.', '\\', every byte from 192 up, and the bytes 168 and 184. Any other byte, such as a space or
// a quote, makes is_valid_name reject the name and sheet_needs_quotes quote it.
bool is_name_char(unsigned char c) {
    return cp1251::is_ascii_upper(c) || cp1251::is_ascii_lower(c) || cp1251::is_digit(c) || c == '_' || c == '.' ||
           c == '\\' || c >= 192 || c == 168 || c == 184;
}

// This is the set from is_name_char without the digits and '.', so "1st" and ".x" are refused.
bool is_name_start(unsigned char c) {
    return cp1251::is_ascii_upper(c) || cp1251::is_ascii_lower(c) || c == '_' || c == '\\' || c >= 192 || c == 168 ||
           c == 184;
}

// True for one to three letters of either case followed by digits up to the end. "ab12" passes,
// while "A", "ABCD1" and "A1B" fail. The number of row digits is not bounded.
bool looks_like_a1(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && cp1251::is_ascii_upper(cp1251::upper(static_cast<unsigned char>(s[i])))) ++i;
    if (i == 0 || i > 3) return false;
    std::size_t j = i;
    while (j < s.size() && cp1251::is_digit(static_cast<unsigned char>(s[j]))) ++j;
    if (j == i || j != s.size()) return false;
    // Column within XFD and a row number.
    std::string letters = cp1251::upper(s.substr(0, i));
    // Only a three-letter column can pass the last column. The letters are compared as strings
    // after upper-casing, so "XFD" is kept and "XFE" is refused.
    if (letters.size() == 3 && letters > "XFD") return false;
    return true;
}

// Accepts an optional R with digits, then an optional C with digits, and nothing else. "r", "C7"
// and "R2C3" pass; "RR" stops after one character and fails, and i > 0 rejects the empty string.
bool looks_like_r1c1(std::string_view s) {
    // R, C, RC, R1, C1, R1C1 (case-insensitive).
    std::string u = cp1251::upper(s);
    std::size_t i = 0;
    if (i < u.size() && u[i] == 'R') {
        ++i;
        while (i < u.size() && cp1251::is_digit(static_cast<unsigned char>(u[i]))) ++i;
    }
    if (i < u.size() && u[i] == 'C') {
        ++i;
        while (i < u.size() && cp1251::is_digit(static_cast<unsigned char>(u[i]))) ++i;
    }
    return i > 0 && i == u.size();
}

// Splits "Sheet!rest" (sheet possibly quoted with '' for a quote); a leading
// "=" is skipped.
std::pair<std::string, std::string_view> split_sheet(std::string_view ref) {
    if (!ref.empty() && ref[0] == '=') ref.remove_prefix(1);
    std::string sheet;
    std::size_t i = 0;
    // Inside quotes, a doubled quote stands for one quote: "'It''s'!A1" gives the sheet "It's" and
    // the rest "A1". The closing quote must be followed at once by '!', and an unclosed quote
    // throws.
    if (!ref.empty() && ref[0] == '\'') {
        i = 1;
        while (true) {
            if (i >= ref.size()) throw SheetError("Недопустимая ссылка: " + std::string(ref));
            if (ref[i] == '\'') {
                if (i + 1 < ref.size() && ref[i + 1] == '\'') {
                    sheet.push_back('\'');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            sheet.push_back(ref[i++]);
        }
        if (i >= ref.size() || ref[i] != '!') throw SheetError("Недопустимая ссылка: " + std::string(ref));
    } else {
        // An unquoted sheet name holds no "!": split at the first one, so that
        // a list like "S!A1,S!B2" is not taken for one reference.
        const auto bang = ref.find('!');
        if (bang == std::string_view::npos) throw SheetError("В ссылке нет имени листа: " + std::string(ref));
        sheet = std::string(ref.substr(0, bang));
        i = bang;
    }
    // Both branches reach this check, so "!A1" and "''!A1" throw. The text after '!' may still be
    // empty, and the cell parser deals with it.
    if (sheet.empty()) throw SheetError("В ссылке нет имени листа: " + std::string(ref));
    return {sheet, ref.substr(i + 1)};
}

// Reads only the absolute form R<row>C<col>, 1-based, so "RC" and "R[1]C" throw. The whole
// reference is used only for the error message.
std::pair<int, int> parse_r1c1_cell(std::string_view s, std::string_view whole) {
    auto fail = [&] { return SheetError("Недопустимая ссылка R1C1: " + std::string(whole)); };
    std::size_t i = 0;
    if (i >= s.size() || (s[i] != 'R' && s[i] != 'r')) throw fail();
    ++i;
    long row = 0;
    const std::size_t r0 = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        row = row * 10 + (s[i] - '0');
        // The loop throws as soon as the value passes the limit, so a long run of digits cannot
        // overflow long.
        if (row > Sheet::kMaxRows) throw fail();
        ++i;
    }
    if (i == r0 || i >= s.size() || (s[i] != 'C' && s[i] != 'c')) throw fail();
    ++i;
    long col = 0;
    const std::size_t c0 = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        col = col * 10 + (s[i] - '0');
        if (col > Sheet::kMaxCols) throw fail();
        ++i;
    }
    // A zero, a missing number or trailing text throws: "R0C1", "R1C" and "R1C1x" are all refused.
    if (i == c0 || i != s.size() || row < 1 || col < 1) throw fail();
    return {static_cast<int>(row), static_cast<int>(col)};
}

bool sheet_needs_quotes(std::string_view name) {
    if (name.empty()) return true;
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!is_name_char(c)) return true;
    }
    // Name characters alone are not enough: a name that starts with a digit or reads as a cell
    // reference, such as "9x", "AB1" or "rc", is still quoted.
    return cp1251::is_digit(static_cast<unsigned char>(name[0])) || looks_like_a1(name) || looks_like_r1c1(name);
}

// Doubles each inner quote, the reverse of split_sheet: "It's" becomes "'It''s'".
std::string quoted_sheet(std::string_view name) {
    if (!sheet_needs_quotes(name)) return std::string(name);
    std::string out = "'";
    for (char ch : name) {
        if (ch == '\'')
            out += "''";
        else
            out.push_back(ch);
    }
    out += "'";
    return out;
}

}  // namespace

// A name of 1 to 255 bytes that starts with an is_name_start byte, contains only name bytes, and
// cannot be read as a reference. "Total_1" passes, while "AB1" and "R2" do not.
bool is_valid_name(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    if (!is_name_start(static_cast<unsigned char>(name[0]))) return false;
    for (char ch : name)
        if (!is_name_char(static_cast<unsigned char>(ch))) return false;
    if (looks_like_a1(name) || looks_like_r1c1(name)) return false;
    return true;
}

// The rest is split at its first colon. Without a colon, substr(0, npos) takes the whole rest and
// both corners are the same cell. min and max order the corners, so "R5C3:R2C1" gives rows 2 to 5
// and columns 1 to 3. A second colon stays in the second part and makes it throw.
wb::Range parse_r1c1_reference(std::string_view ref) {
    auto [sheet, rest] = split_sheet(ref);
    wb::Range range;
    range.sheet = sheet;
    const auto colon = rest.find(':');
    const auto a = parse_r1c1_cell(rest.substr(0, colon), ref);
    auto b = a;
    if (colon != std::string_view::npos) b = parse_r1c1_cell(rest.substr(colon + 1), ref);
    range.first_row = std::min(a.first, b.first);
    range.last_row = std::max(a.first, b.first);
    range.first_col = std::min(a.second, b.second);
    range.last_col = std::max(a.second, b.second);
    return range;
}

// Takes the same steps as parse_r1c1_reference, but reads each corner with wb::parse_cell_address.
wb::Range parse_a1_reference(std::string_view ref) {
    auto [sheet, rest] = split_sheet(ref);
    wb::Range range;
    range.sheet = sheet;
    const auto colon = rest.find(':');
    const auto a = wb::parse_cell_address(rest.substr(0, colon));
    auto b = a;
    if (colon != std::string_view::npos) b = wb::parse_cell_address(rest.substr(colon + 1));
    range.first_row = std::min(a.first, b.first);
    range.last_row = std::max(a.first, b.first);
    range.first_col = std::min(a.second, b.second);
    range.last_col = std::max(a.second, b.second);
    return range;
}

// The second corner is written only for more than one cell. Sheet Data, rows 1 to 3, column 2
// gives "=Data!R1C2:R3C2", which parse_r1c1_reference reads back.
std::string r1c1_reference(const wb::Range& r) {
    std::string out =
        "=" + quoted_sheet(r.sheet) + "!R" + std::to_string(r.first_row) + "C" + std::to_string(r.first_col);
    if (r.first_row != r.last_row || r.first_col != r.last_col)
        out += ":R" + std::to_string(r.last_row) + "C" + std::to_string(r.last_col);
    return out;
}

std::string a1_reference(const wb::Range& r) {
    // The same range is written "Data!$B$1:$B$3", with both corners absolute and no '='.
    auto abs = [](int row, int col) { return "$" + wb::column_letters(col) + "$" + std::to_string(row); };
    std::string out = quoted_sheet(r.sheet) + "!" + abs(r.first_row, r.first_col);
    if (r.first_row != r.last_row || r.first_col != r.last_col) out += ":" + abs(r.last_row, r.last_col);
    return out;
}

bool is_valid_sheet_name(std::string_view name) {
    if (name.empty() || name.size() > 31) return false;
    if (name.front() == '\'' || name.back() == '\'') return false;
    for (char ch : name)
        if (std::string_view(":\\/?*[]").find(ch) != std::string_view::npos) return false;
    return true;
}

}  // namespace ogl::sheet
