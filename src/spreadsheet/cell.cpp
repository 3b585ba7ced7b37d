// Cells: their types, the error values and their BIFF codes, and the cells
// the file formats read.
#include <cmath>
#include <limits>

#include "common/cp1251.h"
#include "spreadsheet/book.h"

namespace ogl::sheet {

// Unknown codes, 0x2A among them, fall to the default, so error_text(0x2A) and error_text(0x99)
// both give "#N/A".
std::string error_text(std::uint8_t code) {
    switch (code) {
        case 0x00: return "#NULL!";
        case 0x07: return "#DIV/0!";
        case 0x0F: return "#VALUE!";
        case 0x17: return "#REF!";
        case 0x1D: return "#NAME?";
        case 0x24: return "#NUM!";
        case 0x2B: return "#GETTING_DATA";
        default: return "#N/A";
    }
}

// Exact, case-sensitive lookup: "#n/a" is not found, and on a miss `code` is left untouched and
// false is returned.
bool error_code(std::string_view text, std::uint8_t& code) {
    static constexpr std::pair<std::string_view, std::uint8_t> kCodes[] = {
        {"#NULL!", 0x00}, {"#DIV/0!", 0x07}, {"#VALUE!", 0x0F}, {"#REF!", 0x17},
        {"#NAME?", 0x1D}, {"#NUM!", 0x24},   {"#N/A", 0x2A},    {"#GETTING_DATA", 0x2B}};
    for (const auto& [t, c] : kCodes)
        if (t == text) {
            code = c;
            return true;
        }
    return false;
}

// A kind other than Plain decides the type; a Plain cell's type follows its value, and any value
// that is neither empty nor a number reports Text.
CellType Cell::type() const {
    switch (kind) {
        case Kind::Boolean: return CellType::Boolean;
        case Kind::Error: return CellType::Error;
        case Kind::Text: return CellType::Text;
        case Kind::IsoDate: return CellType::Date;
        case Kind::Plain: break;
    }
    return value.is_empty() ? CellType::Empty : value.is_number() ? CellType::Number : CellType::Text;
}

std::string Cell::utf8_text() const {
    // Exact text, when the cell has it, comes back as is; otherwise only a text value is converted
    // from Windows-1251, and a number or empty cell gives an empty string.
    if (exact) return *exact;
    return value.is_text() ? cp1251::to_utf8(value.text_value()) : std::string();
}

std::u16string Cell::utf16_text() const {
    if (exact) return to_utf16(*exact);
    return value.is_text() ? cp1251::to_utf16(value.text_value()) : std::u16string();
}

Cell Cell::number(double n, std::uint32_t style) {
    Cell c;
    c.style = style;
    if (std::isfinite(n)) {
        c.value = wb::Value::number(n);
    } else {
        // Beyond the numbers the applications hold: the #NUM! error to the
        // stages, the number itself kept for the file.
        c.kind = Kind::Error;
        // NaN, +infinity and -infinity each get their own code, so number(-INFINITY) stores
        // kMinusInfinity and not_finite can give the same number back.
        c.error_code = std::isnan(n) ? kNaN : n > 0 ? kPlusInfinity : kMinusInfinity;
        c.value = wb::Value::text("#NUM!");
    }
    return c;
}

std::optional<double> Cell::not_finite() const {
    // Only error cells carrying one of the three non-finite codes give a number; a cell made by
    // Cell::error(0x07) gives nullopt.
    if (kind != Kind::Error) return std::nullopt;
    switch (error_code) {
        case kPlusInfinity: return std::numeric_limits<double>::infinity();
        case kMinusInfinity: return -std::numeric_limits<double>::infinity();
        case kNaN: return std::numeric_limits<double>::quiet_NaN();
        default: return std::nullopt;
    }
}

Cell Cell::boolean(bool b, std::uint32_t style) {
    Cell c;
    c.style = style;
    c.kind = Kind::Boolean;
    // Stored as the number 1 or 0; the Boolean kind is what makes type() report Boolean instead of
    // Number.
    c.value = wb::Value::number(b ? 1 : 0);
    return c;
}

Cell Cell::error(std::uint8_t biff_code, std::uint32_t style) {
    Cell c;
    c.style = style;
    c.kind = Kind::Error;
    c.error_code = biff_code;
    c.value = wb::Value::text(error_text(biff_code));
    return c;
}

namespace {

// A cell of its own text: the view moves into the value.
Cell own_text_cell(ExactText t, std::uint32_t style) {
    Cell c;
    c.value = wb::Value::text(std::move(t.view));
    c.style = style;
    c.exact = std::move(t.exact);
    return c;
}

}  // namespace

Cell Cell::text(std::string_view utf8, std::uint32_t style) { return own_text_cell(ExactText::from_utf8(utf8), style); }

Cell Cell::text(std::u16string_view utf16, std::uint32_t style) {
    return own_text_cell(ExactText::from_utf16(utf16), style);
}

Cell Cell::iso_date(std::string_view utf8, std::uint32_t style) {
    // Built as a text cell first, so the value and any exact spelling are the text's; only the
    // kind changes, making type() report Date.
    Cell c = text(utf8, style);
    c.kind = Kind::IsoDate;
    return c;
}

}  // namespace ogl::sheet
