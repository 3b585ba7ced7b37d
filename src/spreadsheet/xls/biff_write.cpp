// Writing the BIFF8 "Workbook" stream from the model: the globals (the
// formatting of the original file or a minimal set, sheets, defined names,
// shared strings), then one substream per sheet with its cells, column
// widths and window settings. The names and references are written in
// names_write.cpp, the shared strings in sst.cpp, the kept formulas in
// formula_records.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "common/cp1251.h"
#include "spreadsheet/xls/biff.h"
#include "spreadsheet/xls/cell_records.h"
#include "spreadsheet/xls/cfb.h"
#include "spreadsheet/xls/formula_records.h"
#include "spreadsheet/xls/names.h"
#include "spreadsheet/xls/record_writer.h"
#include "spreadsheet/xls/sst.h"

namespace ogl::sheet::xls {

namespace {

// The RK form of a number when one exists.
bool rk_encode(double v, std::uint32_t& rk) {
    constexpr double kLimit = 536870912.0;  // 2^29
    auto as_int = [&](double d, std::uint32_t flag) {
        if (d != std::floor(d) || d < -kLimit || d >= kLimit) return false;
        rk = (static_cast<std::uint32_t>(static_cast<std::int32_t>(d)) << 2) | 2u | flag;
        return rk_value(rk) == v;
    };
    auto as_double = [&](double d, std::uint32_t flag) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        if ((bits & 0x3FFFFFFFFull) != 0) return false;
        rk = static_cast<std::uint32_t>(bits >> 32) | flag;
        return rk_value(rk) == v;
    };
    if (!std::isfinite(v)) return false;
    return as_int(v, 0) || as_double(v, 0) || as_int(v * 100, 1) || as_double(v * 100, 1);
}

std::string bof(std::uint16_t dt) {
    std::string b;
    put16(b, bof::kBiff8);
    put16(b, dt);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 6);
    return b;
}

// The formatting of a new workbook: four fonts, fifteen style XFs, the
// default cell XF (15) and the Normal style.
std::vector<RawRecord> default_formatting() {
    std::vector<RawRecord> out;
    std::string font;
    put16(font, 200);
    put16(font, 0);
    put16(font, 0x7FFF);
    put16(font, 400);
    put16(font, 0);
    font += std::string("\0\0\1\0", 4);
    font += short_string(u"Arial");
    for (int i = 0; i < 4; ++i) out.push_back({rt::kFont, font});
    const std::string style_xf("\0\0\0\0\xF5\xFF\x20\0\0\0\0\0\0\0\0\0\0\0\xC0\x20", 20);
    for (int i = 0; i < 15; ++i) out.push_back({rt::kXf, style_xf});
    std::string cell_xf = style_xf;
    cell_xf[4] = 1;
    cell_xf[5] = 0;
    out.push_back({rt::kXf, cell_xf});
    out.push_back({rt::kStyle, std::string("\0\x80\0\xFF", 4)});
    return out;
}

const BookState* book_state(const Book& book) { return dynamic_cast<const BookState*>(book.format_state.get()); }
const SheetState* sheet_state(const Sheet& s) { return dynamic_cast<const SheetState*>(s.format_state.get()); }

// The sheet names by their own spelling: 1 to kMaxNameLength characters (what the
// sheet record holds; the applications make at most 31, but a file that
// came with a longer one keeps it), none that a sheet name cannot have, no
// two alike (the kept chart and macro sheets counted).
void check_sheet_names(const Book& book, const BookState* state) {
    if (book.sheets().empty()) refuse("в книге нет ни одного листа");
    std::vector<std::string> seen;
    if (state)
        for (const auto& other : state->other_sheets) {
            const ExactText name = ExactText::from_utf8(other.name);
            seen.push_back(name.exact ? "\x01" + other.name : cp1251::upper(name.view));
        }
    for (const auto& s : book.sheets()) {
        const std::string& n = s->name();
        const std::u16string own = to_utf16(s->utf8_name());
        if (own.empty() || own.size() > kMaxNameLength)
            refuse("в имени листа \"" + n + "\" должно быть от 1 до " + std::to_string(kMaxNameLength) + " символов");
        if (own.find_first_of(u":\\/?*[]") != std::u16string::npos || own.front() == u'\'' || own.back() == u'\'')
            refuse("в имени листа \"" + n + "\" есть знак, недопустимый в имени листа");
        const std::string key = s->has_exact_name() ? "\x01" + s->utf8_name() : cp1251::upper(n);
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) refuse("два листа с именем \"" + n + "\"");
        seen.push_back(key);
    }
}

class WorkbookWriter {
public:
    explicit WorkbookWriter(const Book& book) : book_(book), state_(book_state(book)) {}

    std::string run() {
        check_sheet_names(book_, state_);
        plan_formatting();
        // The worksheets in their order, the kept chart and macro sheets in
        // their places among them.
        for (const auto& s : book_.sheets()) slots_.push_back({s.get(), nullptr});
        if (state_)
            for (const auto& other : state_->other_sheets)
                slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(std::min(other.position, slots_.size())),
                              SheetSlot{nullptr, &other});
        const int nsheets = static_cast<int>(slots_.size());
        active_ = -1;
        if (state_ && state_->window1.size() >= 18) {
            const int cur = le16(state_->window1, 10);
            if (cur < nsheets && visibility(slots_[static_cast<std::size_t>(cur)]) == 0) active_ = cur;
        }
        for (int i = 0; i < nsheets && active_ < 0; ++i)
            if (slots_[static_cast<std::size_t>(i)].sheet) active_ = i;

        // The names first, so that kept cell formulas can be pointed at them,
        // then the sheets: the shared string table gets their texts.
        names_.plan();
        // The sheets' substreams are written first, into the buffer of the
        // whole file: the workbook globals (their shared string table most of
        // all) are known only then, and go in front of them at the end. The
        // room reserved is generous: what is never written costs no memory.
        std::string out;
        out.reserve(room_for_sheets());
        std::vector<std::size_t> sheet_at;
        for (int i = 0; i < nsheets; ++i) {
            const SheetSlot& slot = slots_[static_cast<std::size_t>(i)];
            sheet_at.push_back(out.size());
            if (slot.sheet) {
                sheet_stream(out, *slot.sheet, i);
            } else {
                for (const RawRecord& r : slot.other->records) record(out, r.type, r.data);
            }
        }

        std::string g;
        record(g, rt::kBof, bof(bof::kGlobals));
        std::string cp;
        put16(cp, 1200);
        record(g, rt::kCodePage, cp);
        record(g, rt::kWindow1, window1());
        for (const auto& r : formatting_) record(g, r.type, r.data);
        std::vector<std::size_t> offsets;
        for (const SheetSlot& slot : slots_) {
            std::string d;
            put32(d, 0);
            d.push_back(static_cast<char>(visibility(slot)));
            d.push_back(static_cast<char>(slot.other ? slot.other->type : 0));
            d += short_string(to_utf16(slot.sheet ? slot.sheet->utf8_name() : slot.other->name));
            offsets.push_back(g.size() + 4);
            record(g, rt::kBoundSheet, d);
        }
        names_.write(g, formulas_.any_kept());
        if (state_)
            for (const RawRecord& r : state_->drawing_group) record(g, r.type, r.data);
        sst_.write(g);
        record(g, rt::kEof, {});

        for (std::size_t i = 0; i < sheet_at.size(); ++i)
            set32(g, offsets[i], static_cast<std::uint32_t>(g.size() + sheet_at[i]));
        // The globals in front of the sheets, in place; room for the compound
        // file that is made around the stream.
        out.reserve(cfb::file_size(g.size() + out.size()));
        out.insert(0, g);
        return out;
    }

private:
    // The original formatting records, or a minimal set; which XF a cell
    // without a usable format gets.
    void plan_formatting() {
        if (state_) {
            for (const auto& r : state_->formatting) {
                if (r.type == rt::kXf) {
                    if (r.data.size() < 6) refuse("повреждена запись формата ячеек");
                    xf_is_cell_.push_back((le16(r.data, 4) & 0x0004) == 0);
                }
            }
        }
        if (xf_is_cell_.empty()) {
            formatting_ = default_formatting();
            xf_is_cell_.assign(16, false);
            xf_is_cell_[15] = true;
        } else {
            formatting_ = state_->formatting;
        }
        if (xf_is_cell_.size() > 15 && xf_is_cell_[15]) {
            default_xf_ = 15;
        } else {
            auto it = std::find(xf_is_cell_.begin(), xf_is_cell_.end(), true);
            if (it != xf_is_cell_.end()) {
                default_xf_ = static_cast<std::uint16_t>(it - xf_is_cell_.begin());
            } else {
                // No cell format at all: add one after the last XF.
                auto last = std::find_if(formatting_.rbegin(), formatting_.rend(),
                                         [](const RawRecord& r) { return r.type == rt::kXf; });
                std::string cell_xf("\0\0\0\0\x01\0\x20\0\0\0\0\0\0\0\0\0\0\0\xC0\x20", 20);
                default_xf_ = static_cast<std::uint16_t>(xf_is_cell_.size());
                formatting_.insert(last.base(), RawRecord{rt::kXf, cell_xf});
                xf_is_cell_.push_back(true);
            }
        }
    }

    std::uint16_t xf_of(const Cell& c) const {
        if (!state_ || c.style >= xf_is_cell_.size() || !xf_is_cell_[c.style]) return default_xf_;
        return static_cast<std::uint16_t>(c.style);
    }

    std::string window1() const {
        std::string w;
        if (state_ && state_->window1.size() >= 18) {
            w = state_->window1;
        } else {
            for (std::uint16_t v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 600}) put16(w, v);
        }
        set16(w, 10, static_cast<std::uint16_t>(active_));
        if (le16(w, 12) >= slots_.size()) set16(w, 12, 0);
        set16(w, 14, 1);
        return w;
    }

    static int visibility(const SheetSlot& slot) {
        if (slot.other) return slot.other->visibility;
        const SheetState* st = sheet_state(*slot.sheet);
        return st ? st->visibility : 0;
    }

    // An upper bound of the bytes of the sheets' substreams and the globals:
    // at most 18 bytes a cell record, 20 a ROW record, the records kept as
    // they were, and as much again for the globals and their shared strings.
    std::size_t room_for_sheets() const {
        std::size_t n = 64 * 1024;
        for (const SheetSlot& slot : slots_) {
            n += 4096;
            if (slot.sheet) {
                for (int r = 1; r <= slot.sheet->stored_rows(); ++r) n += 20 + 18 * slot.sheet->stored_row(r).size();
                if (const SheetState* st = state_ ? sheet_state(*slot.sheet) : nullptr) {
                    for (const auto* kept : {&st->columns, &st->view, &st->drawing, &st->after_view})
                        for (const RawRecord& r : *kept) n += 4 + r.data.size();
                    n += 20 * st->rows.size();
                    for (const auto& [at, f] : st->formulas.cells)
                        n += 8 + f.file.data.size() + f.file.string_data.size();
                }
            } else {
                for (const RawRecord& r : slot.other->records) n += 4 + r.data.size();
            }
        }
        return 2 * n;
    }

    // Appends the substream of a worksheet to `out`.
    void sheet_stream(std::string& out, const Sheet& sheet, int index) {
        const SheetState* st = state_ ? sheet_state(sheet) : nullptr;
        record(out, rt::kBof, bof(bof::kWorksheet));
        if (st) {
            for (const auto& r : st->columns) {
                if (r.type == rt::kColInfo) {
                    if (r.data.size() < 12 || le16(r.data, 0) >= kMaxCols) continue;
                    std::string d = r.data;
                    if (le16(d, 2) >= kMaxCols) set16(d, 2, kMaxCols - 1);
                    if (le16(d, 2) < le16(d, 0)) continue;
                    record(out, r.type, d);
                } else {
                    record(out, r.type, r.data);
                }
            }
        }
        formulas_.plan(sheet, st, names_);
        // The cells to write, row by row: one list of every cell, each row a
        // range of it.
        using Out = CellOut;
        struct RowOut {
            int row;
            std::size_t begin, end;  // its cells in `cells`
        };
        std::vector<Out>& cells = cells_;
        cells.clear();
        std::vector<RowOut> rows;
        int min_col = 1 << 30, max_col = 0;
        for (int r = 1; r <= sheet.stored_rows(); ++r) {
            const auto& row = sheet.stored_row(r);
            const std::size_t begin = cells.size();
            for (std::size_t c = 0; c < row.size(); ++c) {
                const Cell& cell = row[c];
                if (!cell.holds_value() && xf_of(cell) == default_xf_ && !formulas_.has({r, static_cast<int>(c) + 1}))
                    continue;
                if (r > kMaxRows || c >= kMaxCols)
                    refuse("на листе \"" + sheet.name() + "\" есть ячейка " +
                           wb::cell_address(r, static_cast<int>(c) + 1) + ", за пределами " + std::to_string(kMaxRows) +
                           " строк и " + std::to_string(kMaxCols) + " столбцов листа .xls");
                cells.push_back({static_cast<int>(c), &cell});
                min_col = std::min(min_col, static_cast<int>(c));
                max_col = std::max(max_col, static_cast<int>(c) + 1);
            }
            if (cells.size() > begin) rows.push_back({r - 1, begin, cells.size()});
        }
        std::string dim;
        if (rows.empty()) {
            dim.assign(14, '\0');
        } else {
            put32(dim, static_cast<std::uint32_t>(rows.front().row));
            put32(dim, static_cast<std::uint32_t>(rows.back().row + 1));
            put16(dim, static_cast<std::uint16_t>(min_col));
            put16(dim, static_cast<std::uint16_t>(max_col));
            put16(dim, 0);
        }
        record(out, rt::kDimensions, dim);
        // Rows with a ROW record of their own keep it, with or without cells.
        if (st && !st->rows.empty()) {
            std::vector<RowOut> merged;
            std::size_t i = 0;
            for (const auto& [r, data] : st->rows) {
                if (r >= kMaxRows) break;
                while (i < rows.size() && rows[i].row < r) merged.push_back(rows[i++]);
                if (i < rows.size() && rows[i].row == r) continue;
                merged.push_back({r, 0, 0});
            }
            while (i < rows.size()) merged.push_back(rows[i++]);
            rows = std::move(merged);
        }
        // Blocks of up to 32 rows: the ROW records, then the cells.
        for (std::size_t b = 0; b < rows.size();) {
            std::size_t e = b;
            while (e < rows.size() && rows[e].row / 32 == rows[b].row / 32) ++e;
            for (std::size_t i = b; i < e; ++i) {
                const RowOut& ro = rows[i];
                const int r = ro.row;
                const bool empty = ro.begin == ro.end;
                const std::string* kept = nullptr;
                if (st)
                    if (auto it = st->rows.find(r); it != st->rows.end()) kept = &it->second;
                ShortRecord d;
                d.u16(static_cast<std::uint16_t>(r));
                d.u16(static_cast<std::uint16_t>(empty ? 0 : cells[ro.begin].col));
                d.u16(static_cast<std::uint16_t>(empty ? 0 : cells[ro.end - 1].col + 1));
                if (kept) {
                    d.bytes(kept->data() + 6, 10);
                } else {
                    d.u16(0x00FF);
                    d.u32(0);
                    d.u32(0x000F0100);
                }
                d.to(out, rt::kRow);
            }
            for (std::size_t i = b; i < e; ++i)
                if (rows[i].begin != rows[i].end)
                    write_cells(out, rows[i].row,
                                std::span<const Out>(cells.data() + rows[i].begin, rows[i].end - rows[i].begin));
            b = e;
        }
        std::string w2;
        if (st && st->window2.size() >= 10) {
            w2 = st->window2;
        } else {
            for (std::uint16_t v : {0x00B6, 0, 0, 0x40, 0, 0, 0, 0, 0}) put16(w2, v);
        }
        std::uint16_t grbit = le16(w2, 0) & static_cast<std::uint16_t>(~0x0600);
        if (index == active_) grbit |= 0x0600;
        set16(w2, 0, grbit);
        if (st)
            for (const auto& r : st->drawing) record(out, r.type, r.data);
        record(out, rt::kWindow2, w2);
        if (st) {
            for (const auto& r : st->view) record(out, r.type, r.data);
            for (const auto& r : st->after_view) record(out, r.type, r.data);
        }
        record(out, rt::kEof, {});
    }

    template <class Cells>
    void write_cells(std::string& out, int row, const Cells& cells) {
        std::size_t i = 0;
        while (i < cells.size()) {
            const Cell& c = *cells[i].cell;
            const int col = cells[i].col;
            if (formulas_.has({row + 1, col + 1})) {
                formulas_.write(out, row, col, xf_of(c));
                ++i;
                continue;
            }
            std::uint32_t rk = 0;
            const bool plain_number = c.kind == Cell::Kind::Plain && c.value.is_number();
            if (plain_number && rk_encode(c.value.number_value(), rk)) {
                std::string& d = scratch_;
                d.clear();
                put16(d, static_cast<std::uint16_t>(row));
                put16(d, static_cast<std::uint16_t>(col));
                // A run of RK numbers in adjacent columns goes into one MULRK.
                std::size_t j = i + 1;
                auto& run = rk_run_;
                run.assign(1, {xf_of(c), rk});
                std::uint32_t next_rk = 0;
                while (j < cells.size() && cells[j].col == col + static_cast<int>(j - i) &&
                       !formulas_.has({row + 1, cells[j].col + 1}) && cells[j].cell->kind == Cell::Kind::Plain &&
                       cells[j].cell->value.is_number() && rk_encode(cells[j].cell->value.number_value(), next_rk)) {
                    run.emplace_back(xf_of(*cells[j].cell), next_rk);
                    ++j;
                }
                if (run.size() == 1) {
                    put16(d, run[0].first);
                    put32(d, run[0].second);
                    record(out, rt::kRk, d);
                } else {
                    for (const auto& [xf, v] : run) {
                        put16(d, xf);
                        put32(d, v);
                    }
                    put16(d, static_cast<std::uint16_t>(col + run.size() - 1));
                    record(out, rt::kMulRk, d);
                }
                i = j;
                continue;
            }
            // One short record: row, column, format, then what the cell holds.
            ShortRecord d;
            d.u16(static_cast<std::uint16_t>(row));
            d.u16(static_cast<std::uint16_t>(col));
            d.u16(xf_of(c));
            if (c.kind == Cell::Kind::Plain && c.value.is_text()) {
                d.u32(sst_.index(c));
                d.to(out, rt::kLabelSst);
            } else if (const std::optional<double> v = c.not_finite()) {
                d.bytes(&*v, 8);
                d.to(out, rt::kNumber);
            } else if (c.kind == Cell::Kind::Boolean || c.kind == Cell::Kind::Error) {
                const bool error = c.kind == Cell::Kind::Error;
                d.u8(error ? c.error_code : c.value.number_value() != 0 ? 1 : 0);
                d.u8(error ? 1 : 0);
                d.to(out, rt::kBoolErr);
            } else if (plain_number) {
                const double v = c.value.number_value();
                d.bytes(&v, 8);
                d.to(out, rt::kNumber);
            } else if (c.holds_value()) {
                d.u32(sst_.index(c));
                d.to(out, rt::kLabelSst);
            } else {
                d.to(out, rt::kBlank);
            }
            ++i;
        }
    }

    const Book& book_;
    const BookState* state_;
    std::vector<RawRecord> formatting_;
    std::vector<bool> xf_is_cell_;
    std::uint16_t default_xf_ = 15;
    int active_ = 0;
    std::vector<SheetSlot> slots_;
    NameWriter names_{book_, state_, slots_};
    FormulaWriter formulas_;
    // Reused for every ROW and cell record, so that writing a sheet does not
    // allocate per cell.
    std::string scratch_;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> rk_run_;
    struct CellOut {
        int col;
        const Cell* cell;
    };
    std::vector<CellOut> cells_;
    SstWriter sst_;
};

}  // namespace

std::string write_workbook(const Book& book) { return WorkbookWriter(book).run(); }

}  // namespace ogl::sheet::xls
