#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "common/cp1251.h"
#include "spreadsheet/book.h"

namespace ogl::sheet {

// ------------------------------------------------------------------- texts

ExactText ExactText::from_utf8(std::string_view utf8) {
    ExactText t;
    bool exact = true;
    t.view = cp1251::from_utf8(utf8, &exact);
    if (!exact) t.exact = std::make_shared<const std::string>(utf8);
    return t;
}

ExactText ExactText::from_utf16(std::u16string_view utf16) {
    ExactText t;
    bool exact = true;
    t.view = cp1251::from_utf16(utf16, &exact);
    if (!exact) {
        std::string utf8;
        utf8.reserve(utf16.size() * 3);
        for (std::size_t i = 0; i < utf16.size(); ++i) {
            char32_t cp = utf16[i];
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
                utf16[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
                ++i;
            } else if (cp >= 0xD800 && cp <= 0xDFFF) {
                cp = 0xFFFD;  // a lone half of a pair cannot be UTF-8
            }
            cp1251::append_utf8(utf8, cp);
        }
        t.exact = std::make_shared<const std::string>(std::move(utf8));
    }
    return t;
}

std::string ExactText::utf8() const { return exact ? *exact : cp1251::to_utf8(view); }

Cell ExactText::cell(std::uint32_t style) const {
    if (!shared_.is_text() || shared_.text_value() != view) shared_ = wb::Value::text(view);
    Cell c;
    c.value = shared_;
    c.style = style;
    c.exact = exact;
    return c;
}

std::u16string to_utf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int len = 1;
        char32_t cp = c;
        if (c >= 0x80) {
            len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
            cp = len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
            bool ok = len != 0 && i + static_cast<std::size_t>(len) <= s.size();
            for (int k = 1; ok && k < len; ++k) {
                const unsigned char cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
                if ((cc & 0xC0) != 0x80) ok = false;
                cp = (cp << 6) | (cc & 0x3F);
            }
            if (!ok) {
                cp = 0xFFFD;
                len = 1;
            }
        }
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
        c.error_code = std::isnan(n) ? kNaN : n > 0 ? kPlusInfinity : kMinusInfinity;
        c.value = wb::Value::text("#NUM!");
    }
    return c;
}

std::optional<double> Cell::not_finite() const {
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
    Cell c = text(utf8, style);
    c.kind = Kind::IsoDate;
    return c;
}

std::string Sheet::utf8_name() const { return exact_name_ ? *exact_name_ : cp1251::to_utf8(name_); }

// ------------------------------------------------------------------- cells

void Sheet::touch() {
    if (book_) book_->mark_modified();
}

const Cell* Sheet::cell(int row, int col) const {
    if (row < 1 || col < 1 || row > static_cast<int>(rows_.size())) return nullptr;
    const auto& r = rows_[static_cast<std::size_t>(row - 1)];
    if (col > static_cast<int>(r.size())) return nullptr;
    return &r[static_cast<std::size_t>(col - 1)];
}

void Sheet::set_cell(int row, int col, Cell c) {
    if (row < 1 || col < 1 || row > kMaxRows || col > kMaxCols)
        throw SheetError("Ячейка за пределами листа: строка " + std::to_string(row) + ", столбец " + std::to_string(col));
    changed();
    if (row > static_cast<int>(rows_.size())) {
        if (!c.holds_value() && c.style == 0) return;
        rows_.resize(static_cast<std::size_t>(row));
    }
    auto& r = rows_[static_cast<std::size_t>(row - 1)];
    const auto at = static_cast<std::size_t>(col - 1);
    if (at < r.size()) {
        r[at] = std::move(c);
        return;
    }
    if (!c.holds_value() && c.style == 0) return;
    // A new row is usually as wide as the one above it (rows are filled
    // left to right): room for that many cells at once, not one by one.
    if (r.capacity() == 0 && row > 1)
        r.reserve(std::max(static_cast<std::size_t>(col), rows_[static_cast<std::size_t>(row - 2)].size()));
    if (at > r.size()) r.resize(at);
    r.push_back(std::move(c));
}

void Sheet::set_value(int row, int col, wb::Value value) {
    const Cell* old = cell(row, col);
    // A value the cell already shows leaves it as it was: its exact text,
    // its type and its formula.
    if (old ? old->value == value : value.is_empty()) return;
    Cell c;
    c.style = old ? old->style : 0;
    c.value = std::move(value);
    set_cell(row, col, std::move(c));
}

wb::Range Sheet::used_range() const {
    int last_row = 0;
    int last_col = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const auto& row = rows_[r];
        for (std::size_t c = row.size(); c > 0; --c) {
            if (!row[c - 1].value.is_empty()) {
                last_row = static_cast<int>(r + 1);
                last_col = std::max(last_col, static_cast<int>(c));
                break;
            }
        }
    }
    wb::Range range;
    range.sheet = name_;
    range.last_row = std::max(1, last_row);
    range.last_col = std::max(1, last_col);
    return range;
}

wb::Range Sheet::range(std::string_view address) const {
    const auto [row, col] = wb::parse_cell_address(address);
    return wb::Range{name_, row, col, row, col};
}

wb::Range Sheet::range(std::string_view first, std::string_view last) const {
    auto [r1, c1] = wb::parse_cell_address(first);
    auto [r2, c2] = wb::parse_cell_address(last);
    return wb::Range{name_, std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
}

wb::Block Sheet::read(const wb::Range& range) const {
    if (range.first_row < 1 || range.first_col < 1 || range.last_row < range.first_row ||
        range.last_col < range.first_col || range.last_row > kMaxRows || range.last_col > kMaxCols)
        throw SheetError("Диапазон за пределами листа " + name_);
    wb::Block block(range.row_count(), range.col_count());
    const int stop_row = std::min(range.last_row, static_cast<int>(rows_.size()));
    for (int r = range.first_row; r <= stop_row; ++r) {
        const auto& row = rows_[static_cast<std::size_t>(r - 1)];
        const int stop_col = std::min(range.last_col, static_cast<int>(row.size()));
        for (int c = range.first_col; c <= stop_col; ++c)
            block.at(r - range.first_row + 1, c - range.first_col + 1) = row[static_cast<std::size_t>(c - 1)].value;
    }
    return block;
}

// A text cell is lossy when its exact spelling is kept beside the view and the
// view does not give it back.
std::vector<std::pair<int, int>> Sheet::lossy_texts(const wb::Range& range) const {
    std::vector<std::pair<int, int>> cells;
    const int stop_row = std::min(range.last_row, static_cast<int>(rows_.size()));
    for (int r = std::max(range.first_row, 1); r <= stop_row; ++r) {
        const auto& row = rows_[static_cast<std::size_t>(r - 1)];
        const int stop_col = std::min(range.last_col, static_cast<int>(row.size()));
        for (int c = std::max(range.first_col, 1); c <= stop_col; ++c) {
            const Cell& cell = row[static_cast<std::size_t>(c - 1)];
            if (cell.exact && cell.value.is_text() && cp1251::to_utf8(cell.value.text_value()) != *cell.exact)
                cells.emplace_back(r - range.first_row + 1, c - range.first_col + 1);
        }
    }
    return cells;
}

void Sheet::write(int row, int col, const wb::Block& block) {
    if (row < 1 || col < 1 || row + block.rows() - 1 > kMaxRows || col + block.cols() - 1 > kMaxCols)
        throw SheetError("Блок за пределами листа " + name_);
    for (int r = 1; r <= block.rows(); ++r)
        for (int c = 1; c <= block.cols(); ++c) set_value(row + r - 1, col + c - 1, block.at(r, c));
    touch();
}

void Sheet::clear() {
    rows_.clear();
    changed();
    touch();
}

namespace {

// One cell's sort key: numbers (and texts that are whole 32-bit numbers)
// first by value, then other texts by collation, empty cells last.
struct Key {
    int cls = 2;  // 0 number, 1 text, 2 empty
    double number = 0;
    const std::string* text = nullptr;
};

bool whole_number_text(const std::string& s, double& out) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == s.size() || s.size() - i > 11) return false;
    for (std::size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    long long v = 0;
    for (std::size_t k = i; k < s.size(); ++k) v = v * 10 + (s[k] - '0');
    if (s[0] == '-') v = -v;
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<double>(v);
    return true;
}

Key key_of(const Cell* cell) {
    Key k;
    if (!cell || cell->value.is_empty()) return k;
    if (cell->value.is_number()) {
        k.cls = 0;
        k.number = cell->value.number_value();
        return k;
    }
    const std::string& t = cell->value.text_value();
    if (t.empty()) return k;
    if (whole_number_text(t, k.number)) {
        k.cls = 0;
        return k;
    }
    k.cls = 1;
    k.text = &t;
    return k;
}

// Texts compare by collation.
int compare_keys(const Key& a, const Key& b) {
    if (a.cls != b.cls) return a.cls < b.cls ? -1 : 1;
    if (a.cls == 0) return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    if (a.cls == 1) return collate_compare(*a.text, *b.text);
    return 0;
}

}  // namespace

void Sheet::sort(const wb::SortSpec& spec) {
    if (sorted_by_ && sorted_by_->key1 == spec.key1 && sorted_by_->key2 == spec.key2 &&
        sorted_by_->key3 == spec.key3 && sorted_by_->header == spec.header) {
        touch();
        return;
    }
    const int keys[3] = {spec.key1, spec.key2, spec.key3};
    const std::size_t first = spec.header ? 1 : 0;
    const wb::Range used = used_range();
    const std::size_t last = std::min(rows_.size(), static_cast<std::size_t>(used.last_row));
    if (last <= first + 1) {
        sorted_by_ = spec;
        touch();
        return;
    }
    struct Item {
        std::size_t row;
        Key k[3];
    };
    std::vector<Item> items;
    items.reserve(last - first);
    for (std::size_t r = first; r < last; ++r) {
        Item it{r, {}};
        for (int i = 0; i < 3; ++i)
            if (keys[i] > 0) it.k[i] = key_of(cell(static_cast<int>(r + 1), keys[i]));
        items.push_back(std::move(it));
    }
    auto compare_items = [&](const Item& a, const Item& b) {
        for (int i = 0; i < 3; ++i) {
            if (keys[i] <= 0) continue;
            const int c = compare_keys(a.k[i], b.k[i]);
            if (c != 0) return c;
        }
        return 0;
    };
    // A sheet already in order (the usual case when a workbook is sorted again
    // after one of its sheets changed) is left as it is after one pass.
    bool in_order = true;
    for (std::size_t i = 1; i < items.size() && in_order; ++i) in_order = compare_items(items[i - 1], items[i]) <= 0;
    if (in_order) {
        sorted_by_ = spec;
        touch();
        return;
    }
    // The collation ranks of the text cells, made only when the rows must
    // move: one collation key for each distinct text (a sheet repeats its
    // authors, rubrics and years many times), the keys sorted once, and each
    // cell then compares by the rank of its text's key, a number.
    std::vector<std::string> collation;  // the key of each distinct text
    std::vector<std::uint32_t> text_of(items.size() * 3, 0);
    std::unordered_map<std::string_view, std::uint32_t> made;
    made.reserve(items.size());
    for (std::size_t j = 0; j < items.size(); ++j)
        for (int i = 0; i < 3; ++i) {
            if (items[j].k[i].cls != 1) continue;
            const auto [it, fresh] = made.try_emplace(*items[j].k[i].text, static_cast<std::uint32_t>(collation.size()));
            if (fresh) collation.push_back(collate_key(it->first));
            text_of[j * 3 + static_cast<std::size_t>(i)] = it->second;
        }
    std::vector<std::uint32_t> order(collation.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) { return collation[x] < collation[y]; });
    std::vector<std::uint32_t> rank(collation.size(), 0);
    for (std::size_t k = 1; k < order.size(); ++k)
        rank[order[k]] = rank[order[k - 1]] + (collation[order[k]] != collation[order[k - 1]] ? 1 : 0);
    // Each row's keys as (class, number) pairs, a text's number its rank and
    // an unused key an empty one: the sort then compares plain numbers.
    struct Order {
        std::uint32_t row;
        std::uint8_t cls[3];
        double v[3];
    };
    std::vector<Order> orders(items.size());
    for (std::size_t j = 0; j < items.size(); ++j) {
        Order& o = orders[j];
        o.row = static_cast<std::uint32_t>(items[j].row);
        for (int i = 0; i < 3; ++i) {
            const Key& k = items[j].k[i];
            const bool used = keys[i] > 0;
            o.cls[i] = static_cast<std::uint8_t>(used ? k.cls : 2);
            o.v[i] = !used ? 0 : k.cls == 1 ? rank[text_of[j * 3 + static_cast<std::size_t>(i)]] : k.cls == 0 ? k.number : 0;
        }
    }
    std::stable_sort(orders.begin(), orders.end(), [](const Order& a, const Order& b) {
        for (int i = 0; i < 3; ++i) {
            if (a.cls[i] != b.cls[i]) return a.cls[i] < b.cls[i];
            if (a.v[i] < b.v[i]) return true;
            if (a.v[i] > b.v[i]) return false;
        }
        return false;
    });
    std::vector<std::vector<Cell>> sorted;
    sorted.reserve(orders.size());
    for (const Order& o : orders) sorted.push_back(std::move(rows_[o.row]));
    for (std::size_t i = 0; i < sorted.size(); ++i) rows_[first + i] = std::move(sorted[i]);
    sorted_by_ = spec;
    touch();
}

}  // namespace ogl::sheet
