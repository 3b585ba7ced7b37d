// The sort of a sheet's rows by up to three keys, as the spreadsheet
// applications sort: numbers first, then texts by collation, empty cells last.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "common/collate.h"
#include "common/integers.h"
#include "spreadsheet/book.h"

namespace ogl::sheet {

namespace {

// One cell's sort key: numbers (and texts that are whole 32-bit numbers)
// first by value, then other texts by collation, empty cells last.
struct Key {
    int cls = 2;  // 0 number, 1 text, 2 empty
    double number = 0;
    const std::string* text = nullptr;
};

// A text that is a whole 32-bit number of at most 11 characters after its
// sign sorts as that number.
bool whole_number_text(const std::string& s, double& out) {
    const std::optional<int> v = parse_int(s, IntegerRules{.sign = true, .leading_spaces = false, .max_digits = 11});
    if (!v) return false;
    out = *v;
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
    if (sorted_by_ && sorted_by_->key1 == spec.key1 && sorted_by_->key2 == spec.key2 && sorted_by_->key3 == spec.key3 &&
        sorted_by_->header == spec.header) {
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
    std::unordered_map<std::string_view, std::uint32_t, TextHash> made;
    made.reserve(items.size());
    for (std::size_t j = 0; j < items.size(); ++j)
        for (int i = 0; i < 3; ++i) {
            if (items[j].k[i].cls != 1) continue;
            const auto [it, fresh] =
                made.try_emplace(*items[j].k[i].text, static_cast<std::uint32_t>(collation.size()));
            if (fresh) collation.push_back(collate_key(it->first));
            text_of[j * 3 + static_cast<std::size_t>(i)] = it->second;
        }
    std::vector<std::uint32_t> order(collation.size());
    for (std::uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t x, std::uint32_t y) { return collation[x] < collation[y]; });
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
            o.v[i] = !used        ? 0
                     : k.cls == 1 ? rank[text_of[j * 3 + static_cast<std::size_t>(i)]]
                     : k.cls == 0 ? k.number
                                  : 0;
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
