// Writing the BIFF8 "Workbook" stream from the model: the globals (the
// formatting of the original file or a minimal set, sheets, defined names,
// shared strings), then one substream per sheet with its cells, column
// widths and window settings.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <span>
#include <unordered_map>

#include "common/cp1251.h"
#include "spreadsheet/xls/biff.h"
#include "spreadsheet/xls/cell_records.h"
#include "spreadsheet/xls/cfb.h"

namespace ogl::sheet::xls {

namespace {

// Appends a record; data longer than a record holds goes on in CONTINUE records.
void record(std::string& out, std::uint16_t type, std::string_view data) {
    std::size_t pos = 0;
    do {
        const std::size_t n = std::min(kMaxRecordData, data.size() - pos);
        const std::uint16_t t = pos == 0 ? type : rt::kContinue;
        const char header[4] = {static_cast<char>(t & 0xFF), static_cast<char>(t >> 8), static_cast<char>(n & 0xFF),
                                static_cast<char>(n >> 8)};
        out.append(header, 4);
        if (n != 0) out.append(data.data() + pos, n);
        pos += n;
    } while (pos < data.size());
}

// A record of a few bytes (a cell, a ROW), built on the stack and appended
// to the stream in one go: most of a sheet's records are such.
class ShortRecord {
public:
    void u8(unsigned v) { b_[n_++] = static_cast<char>(v); }
    void u16(std::uint16_t v) {
        b_[n_++] = static_cast<char>(v & 0xFF);
        b_[n_++] = static_cast<char>(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void bytes(const void* p, std::size_t k) {
        std::memcpy(b_ + n_, p, k);
        n_ += k;
    }
    void to(std::string& out, std::uint16_t type) {
        const std::size_t size = n_ - 4;
        b_[0] = static_cast<char>(type & 0xFF);
        b_[1] = static_cast<char>(type >> 8);
        b_[2] = static_cast<char>(size & 0xFF);
        b_[3] = static_cast<char>(size >> 8);
        out.append(b_, n_);
    }

private:
    char b_[32];
    std::size_t n_ = 4;
};

// Text as UTF-16, and whether it needs two bytes per character (anything
// beyond Latin-1, Cyrillic included).
std::u16string utf16(const std::string& text) { return cp1251::to_utf16(text); }
bool is_wide(const std::u16string& s) {
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c > 0xFF; });
}
void put_chars(std::string& b, std::u16string_view s, bool wide) {
    const std::size_t at = b.size();
    b.resize(at + s.size() * (wide ? 2 : 1));
    char* out = b.data() + at;
    for (char16_t c : s) {
        *out++ = static_cast<char>(c & 0xFF);
        if (wide) *out++ = static_cast<char>(c >> 8);
    }
}
// ShortXLUnicodeString (8-bit count).
std::string short_string(const std::u16string& s) {
    std::string b;
    const bool wide = is_wide(s);
    b.push_back(static_cast<char>(s.size()));
    b.push_back(wide ? 1 : 0);
    put_chars(b, s, wide);
    return b;
}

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

[[noreturn]] void refuse(const std::string& why) { throw SheetError("Не могу сохранить книгу в формате .xls: " + why); }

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

// Shared strings, and the SST with its CONTINUE records split so that no
// string header is cut and every resumed run of characters starts with its
// flags byte.
class SstWriter {
public:
    // A text cell's place in the table: texts within Windows-1251 by their
    // bytes, others by their UTF-8 spelling.
    std::uint32_t index(const Cell& cell) {
        ++total_;
        const bool exact = cell.exact != nullptr;
        auto& ids = exact ? exact_ids_ : ids_;
        const std::string& text = exact ? *cell.exact : cell.value.text_value();
        auto [it, fresh] = ids.try_emplace(text, static_cast<std::uint32_t>(strings_.size()));
        if (fresh) strings_.push_back({&text, exact});
        return it->second;
    }

    void write(std::string& out) {
        std::string cur;
        put32(cur, total_);
        put32(cur, static_cast<std::uint32_t>(strings_.size()));
        bool first = true;
        auto flush = [&] {
            record(out, first ? rt::kSst : rt::kContinue, cur);
            first = false;
            cur.clear();
        };
        const std::size_t dsst = std::max<std::size_t>(8, (strings_.size() + 127) / 128);
        std::string ext;
        put16(ext, static_cast<std::uint16_t>(dsst));
        for (std::size_t i = 0; i < strings_.size(); ++i) {
            const std::u16string s = strings_[i].utf8 ? to_utf16(*strings_[i].text) : utf16(*strings_[i].text);
            // The count is 16 bits and a cell holds at most kMaxTextLength
            // characters: a longer text would make a file no reader can open.
            if (s.size() > kMaxTextLength)
                refuse("текст из " + std::to_string(s.size()) + " символов длиннее " + std::to_string(kMaxTextLength) +
                       ", которые вмещает ячейка .xls");
            const bool wide = is_wide(s);
            const std::size_t w = wide ? 2 : 1;
            if (kMaxRecordData - cur.size() < 3 + (s.empty() ? 0 : w)) flush();
            if (i % dsst == 0) {
                put32(ext, static_cast<std::uint32_t>(out.size() + 4 + cur.size()));
                put16(ext, static_cast<std::uint16_t>(4 + cur.size()));
                put16(ext, 0);
            }
            put16(cur, static_cast<std::uint16_t>(s.size()));
            cur.push_back(wide ? 1 : 0);
            std::size_t done = 0;
            while (done < s.size()) {
                std::size_t n = std::min(s.size() - done, (kMaxRecordData - cur.size()) / w);
                if (n == 0) {
                    flush();
                    cur.push_back(wide ? 1 : 0);
                    continue;
                }
                put_chars(cur, std::u16string_view(s).substr(done, n), wide);
                done += n;
            }
        }
        flush();
        record(out, rt::kExtSst, ext);
    }

private:
    std::uint32_t total_ = 0;
    struct Entry {
        const std::string* text;
        bool utf8;  // else Windows-1251
    };
    // Keyed by the cells' own texts, which outlive the writer.
    std::unordered_map<std::string_view, std::uint32_t, TextHash> ids_;
    std::unordered_map<std::string_view, std::uint32_t, TextHash> exact_ids_;
    std::vector<Entry> strings_;
};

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
                              Slot{nullptr, &other});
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
        plan_names();
        // The sheets' substreams are written first, into the buffer of the
        // whole file: the workbook globals (their shared string table most of
        // all) are known only then, and go in front of them at the end. The
        // room reserved is generous: what is never written costs no memory.
        std::string out;
        out.reserve(room_for_sheets());
        std::vector<std::size_t> sheet_at;
        for (int i = 0; i < nsheets; ++i) {
            const Slot& slot = slots_[static_cast<std::size_t>(i)];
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
        for (const Slot& slot : slots_) {
            std::string d;
            put32(d, 0);
            d.push_back(static_cast<char>(visibility(slot)));
            d.push_back(static_cast<char>(slot.other ? slot.other->type : 0));
            d += short_string(to_utf16(slot.sheet ? slot.sheet->utf8_name() : slot.other->name));
            offsets.push_back(g.size() + 4);
            record(g, rt::kBoundSheet, d);
        }
        write_names(g);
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

    // A sheet of the file: a worksheet of the book, or a kept chart or
    // macro sheet.
    struct Slot {
        const Sheet* sheet;
        const BookState::OtherSheet* other;
    };
    static int visibility(const Slot& slot) {
        if (slot.other) return slot.other->visibility;
        const SheetState* st = sheet_state(*slot.sheet);
        return st ? st->visibility : 0;
    }

    // A sheet's place by its own (UTF-8) name, as the file's references keep them.
    int sheet_index(const std::string& utf8) const {
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if ((slots_[i].sheet ? slots_[i].sheet->utf8_name() : slots_[i].other->name) == utf8)
                return static_cast<int>(i);
        return -1;
    }
    // A worksheet's place by the stages' Windows-1251 name.
    int sheet_index_view(const std::string& name) const {
        if (const Sheet* s = book_.find_sheet(name))
            for (std::size_t i = 0; i < slots_.size(); ++i)
                if (slots_[i].sheet == s) return static_cast<int>(i);
        return -1;
    }

    // One NAME record to write.
    struct NameOut {
        std::string key;  // upper-cased "sheet!name", as in BookState::name_keys
        std::string data;
        bool raw = false;
    };

    std::uint16_t xti_for(int sheet) {
        for (std::size_t i = 0; i < xtis_.size(); ++i)
            if (xtis_[i].supbook == 0 && xtis_[i].first == sheet && xtis_[i].last == sheet)
                return static_cast<std::uint16_t>(i);
        xtis_.push_back({0, static_cast<std::int16_t>(sheet), static_cast<std::int16_t>(sheet)});
        return static_cast<std::uint16_t>(xtis_.size() - 1);
    }

    std::string range_name(const std::string& name, const wb::Range& r) {
        const int sheet = sheet_index_view(r.sheet);
        if (sheet < 0) refuse("имя \"" + name + "\" ссылается на несуществующий лист \"" + r.sheet + "\"");
        if (r.first_row < 1 || r.first_col < 1 || r.last_row > kMaxRows || r.last_col > kMaxCols ||
            r.last_row < r.first_row || r.last_col < r.first_col)
            refuse("имя \"" + name + "\" ссылается за пределы " + std::to_string(kMaxRows) + " строк или " +
                   std::to_string(kMaxCols) + " столбцов");
        const std::u16string n = utf16(name);
        if (n.empty() || n.size() > kMaxNameLength) refuse("имя \"" + name + "\" пусто или слишком длинно");
        const bool wide = is_wide(n);
        std::string rgce;
        const bool one = r.first_row == r.last_row && r.first_col == r.last_col;
        rgce.push_back(static_cast<char>(one ? ptg::kRef3d : ptg::kArea3d));
        put16(rgce, xti_for(sheet));
        put16(rgce, static_cast<std::uint16_t>(r.first_row - 1));
        if (one) {
            put16(rgce, static_cast<std::uint16_t>(r.first_col - 1));
        } else {
            put16(rgce, static_cast<std::uint16_t>(r.last_row - 1));
            put16(rgce, static_cast<std::uint16_t>(r.first_col - 1));
            put16(rgce, static_cast<std::uint16_t>(r.last_col - 1));
        }
        std::string d;
        put16(d, 0);
        d.push_back(0);
        d.push_back(static_cast<char>(n.size()));
        put16(d, static_cast<std::uint16_t>(rgce.size()));
        put16(d, 0);
        put16(d, 0);
        put32(d, 0);
        d.push_back(wide ? 1 : 0);
        put_chars(d, n, wide);
        return d + rgce;
    }

    // The NAME records to write and the reference entries they and the kept
    // formulas use.
    void plan_names() {
        std::vector<NameOut>& names = names_;
        std::vector<const KeptName*> raws;
        if (state_) {
            // The file's reference entries keep their places, so that kept
            // formulas still point at the same sheets.
            for (const KeptXti& x : state_->xtis) {
                Xti o{0, -1, -1};
                if (x.kind == KeptXti::Kind::Workbook) {
                    o.first = o.last = -2;
                } else if (x.kind == KeptXti::Kind::External) {
                    // The other workbooks follow the workbook's own SUPBOOK.
                    o.supbook = static_cast<std::uint16_t>(x.book + 1);
                    o.first = x.first_index;
                    o.last = x.last_index;
                } else if (x.kind == KeptXti::Kind::Sheets) {
                    const int a = sheet_index(x.first), b = sheet_index(x.last);
                    if (a >= 0 && b >= a) {
                        o.first = static_cast<std::int16_t>(a);
                        o.last = static_cast<std::int16_t>(b);
                    }
                }
                xtis_.push_back(o);
            }
        }
        // A name of the model the file had as a formula, its formula unchanged:
        // the file's own record.
        auto kept = [&](const Name& n, const std::string& key) -> const KeptName* {
            if (!state_ || n.range) return nullptr;
            for (const auto& k : state_->kept_names)
                if (k.in_model && k.key == key && k.formula == n.formula) return &k;
            return nullptr;
        };
        // Sheet-local and built-in names first, as the file had them.
        if (state_) {
            for (const auto& k : state_->kept_names) {
                if (k.in_model) continue;
                const int sheet = k.local_sheet.empty() ? -1 : sheet_index(k.local_sheet);
                if (!file_name_goes_back(book_, k.key, k.local_sheet.empty() || sheet >= 0)) continue;
                std::string d = k.data;
                if (d.size() >= lbl::kSheet + 2) set16(d, lbl::kSheet, static_cast<std::uint16_t>(sheet + 1));
                names.push_back({k.key, d, true});
            }
        }
        for (const Name& n : book_.names()) {
            std::string key = name_key("", n.name);
            if (const KeptName* k = kept(n, key)) {
                names.push_back({k->key, k->data, true});
                continue;
            }
            std::optional<wb::Range> r = n.range;
            if (!r) {
                try {
                    r = parse_a1_reference(n.formula);
                } catch (const SheetError&) {
                    refuse("имя \"" + n.name + "\" содержит формулу \"" + n.formula +
                           "\", которая не является ссылкой на ячейки");
                }
            }
            names.push_back({std::move(key), range_name(n.name, *r), false});
        }
        // Name tokens in kept formulas count NAME records: renumber them.
        for (std::size_t i = 0; i < names.size(); ++i)
            name_index_.emplace(names[i].key, static_cast<std::uint16_t>(i + 1));
        for (auto& n : names) {
            if (!n.raw || !state_ || n.data.size() < lbl::kText + 1) continue;
            const std::size_t cch = static_cast<unsigned char>(n.data[lbl::kNameLength]);
            const std::size_t cce = le16(n.data, lbl::kFormulaSize);
            const std::size_t start = lbl::kText + 1 + cch * ((n.data[lbl::kText] & 1) ? 2 : 1);
            if (start + cce > n.data.size()) continue;
            renumber_names(n.data, start, cce);
        }
    }

    // Points the name tokens of a kept formula (rgce at `start`, `cce` bytes
    // of `d`) at the names' new places; false when a name is gone or a token
    // is not known.
    bool renumber_names(std::string& d, std::size_t start, std::size_t cce) const {
        bool whole = true;
        const bool known = walk_tokens(std::string_view(d).substr(start, cce), [&](std::size_t op, unsigned char id) {
            std::size_t at = start + op;
            if (id == ptg::kNameX) {
                // A name through a reference entry: one of this workbook's own
                // (a sheet-local name) counts NAME records too; one of another
                // workbook counts that workbook's names.
                const std::uint16_t ixti = le16(d, at);
                if (ixti >= state_->xtis.size() || state_->xtis[ixti].kind == KeptXti::Kind::External ||
                    state_->xtis[ixti].kind == KeptXti::Kind::Deleted)
                    return;
                at += 2;
            } else if (id != ptg::kName) {
                return;
            }
            const std::uint16_t old = le16(d, at);
            auto it = old == 0 || old > state_->name_keys.size() ? name_index_.end()
                                                                 : name_index_.find(state_->name_keys[old - 1]);
            if (it == name_index_.end()) {
                whole = false;
                return;
            }
            set16(d, at, it->second);
        });
        return known && whole;
    }

    void write_names(std::string& g) {
        const std::vector<NameOut>& names = names_;
        if (names.empty() && (xtis_.empty() || !formulas_kept_)) return;
        std::string sup;
        put16(sup, static_cast<std::uint16_t>(slots_.size()));
        put16(sup, 0x0401);
        record(g, rt::kSupBook, sup);
        if (state_)
            for (const auto& book : state_->external_books)
                for (const RawRecord& r : book) record(g, r.type, r.data);
        std::string ext;
        put16(ext, static_cast<std::uint16_t>(xtis_.size()));
        for (const Xti& x : xtis_) {
            put16(ext, x.supbook);
            put16(ext, static_cast<std::uint16_t>(x.first));
            put16(ext, static_cast<std::uint16_t>(x.last));
        }
        record(g, rt::kExternSheet, ext);
        for (const auto& n : names) record(g, rt::kName, n.data);
    }

    // An upper bound of the bytes of the sheets' substreams and the globals:
    // at most 18 bytes a cell record, 20 a ROW record, the records kept as
    // they were, and as much again for the globals and their shared strings.
    std::size_t room_for_sheets() const {
        std::size_t n = 64 * 1024;
        for (const Slot& slot : slots_) {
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
        plan_formulas(sheet, st);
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
                if (!cell.holds_value() && xf_of(cell) == default_xf_ && !formulas_.count({r, static_cast<int>(c) + 1}))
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

    // The kept formulas of a sheet to write back (formulas_, group_records_,
    // string_records_): those formulas.h says go back, of stored cells
    // within the sheet of the format, whose names are all still there.
    void plan_formulas(const Sheet& sheet, const SheetState* st) {
        formulas_.clear();
        group_records_.clear();
        string_records_.clear();
        if (!st) return;
        std::map<CellAt, std::string> renumbered;
        std::vector<RawRecord> group_records(st->formulas.groups.size());
        auto writable = [&](const CellAt& at, const SheetFormulas::Formula& f) {
            if (at.first > kMaxRows || at.second > kMaxCols || !sheet.cell(at.first, at.second)) return false;
            if (f.group >= 0) return true;
            std::string d = f.file.data;
            if (!renumber_names(d, fmla::kTokens, le16(d, fmla::kSize))) return false;
            renumbered.emplace(at, std::move(d));
            return true;
        };
        auto group_writable = [&](std::size_t g, const SheetFormulas::Group& group) {
            RawRecord r = group.file.record;
            const std::size_t start = r.type == rt::kShrFmla ? fmla::kSharedTokens
                                      : r.type == rt::kArray ? fmla::kArrayTokens
                                                             : 0;
            if (start != 0 && !(r.data.size() >= start && start + le16(r.data, start - 2) <= r.data.size() &&
                                renumber_names(r.data, start, le16(r.data, start - 2))))
                return false;
            group_records[g] = std::move(r);
            return true;
        };
        for (const auto& [at, f] : formulas_going_back(sheet, st->formulas, writable, group_writable)) {
            if (f->group < 0) {
                formulas_[at] = std::move(renumbered.at(at));
            } else {
                formulas_[at] = f->file.data;
                const std::size_t g = static_cast<std::size_t>(f->group);
                if (st->formulas.groups[g].file.anchor == at) group_records_[at] = std::move(group_records[g]);
            }
            if (!f->file.string_data.empty()) string_records_[at] = &f->file.string_data;
        }
        if (!formulas_.empty()) formulas_kept_ = true;
    }

    // A kept formula's records: FORMULA, its group's record, its text result
    // (row and col 0-based, as the records count them).
    bool write_formula(std::string& out, int row, int col, const Cell& c) {
        const CellAt at{row + 1, col + 1};
        auto it = formulas_.find(at);
        if (it == formulas_.end()) return false;
        std::string d = it->second;
        set16(d, 0, static_cast<std::uint16_t>(row));
        set16(d, 2, static_cast<std::uint16_t>(col));
        set16(d, 4, xf_of(c));
        // Its result is the one last calculated: calculate again on opening,
        // since the cells it reads may have changed.
        set16(d, fmla::kFlags, static_cast<std::uint16_t>(le16(d, fmla::kFlags) | fmla::kRecalc));
        record(out, rt::kFormula, d);
        if (auto g = group_records_.find(at); g != group_records_.end()) record(out, g->second.type, g->second.data);
        if (auto t = string_records_.find(at); t != string_records_.end()) record(out, rt::kString, *t->second);
        return true;
    }

    template <class Cells>
    void write_cells(std::string& out, int row, const Cells& cells) {
        std::size_t i = 0;
        while (i < cells.size()) {
            const Cell& c = *cells[i].cell;
            const int col = cells[i].col;
            if (write_formula(out, row, col, c)) {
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
                       !formulas_.count({row + 1, cells[j].col + 1}) && cells[j].cell->kind == Cell::Kind::Plain &&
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

    struct Xti {
        std::uint16_t supbook;
        std::int16_t first;
        std::int16_t last;
    };

    const Book& book_;
    const BookState* state_;
    std::vector<RawRecord> formatting_;
    std::vector<bool> xf_is_cell_;
    std::uint16_t default_xf_ = 15;
    int active_ = 0;
    std::vector<Slot> slots_;
    std::vector<Xti> xtis_;
    std::vector<NameOut> names_;
    std::map<std::string, std::uint16_t> name_index_;  // NAME key -> its 1-based place
    bool formulas_kept_ = false;                       // a cell formula is written back
    // The kept formulas of the sheet being written, by their cells.
    std::map<CellAt, std::string> formulas_;
    // Reused for every ROW and cell record, so that writing a sheet does not
    // allocate per cell.
    std::string scratch_;
    std::vector<std::pair<std::uint16_t, std::uint32_t>> rk_run_;
    struct CellOut {
        int col;
        const Cell* cell;
    };
    std::vector<CellOut> cells_;
    std::map<CellAt, RawRecord> group_records_;
    std::map<CellAt, const std::string*> string_records_;
    SstWriter sst_;
};

}  // namespace

std::string write_workbook(const Book& book) { return WorkbookWriter(book).run(); }

}  // namespace ogl::sheet::xls
