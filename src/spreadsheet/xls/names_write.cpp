// Writing the names of a BIFF8 workbook and the reference list they and the
// kept formulas use.
#include "common/cp1251.h"
#include "spreadsheet/xls/names.h"
#include "spreadsheet/xls/record_writer.h"

namespace ogl::sheet::xls {

// A sheet's place by its own (UTF-8) name, as the file's references keep them.
int NameWriter::sheet_index(const std::string& utf8) const {
    // Matches a worksheet's UTF-8 name or a kept other sheet's name; -1 when no slot matches.
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if ((slots_[i].sheet ? slots_[i].sheet->utf8_name() : slots_[i].other->name) == utf8)
            return static_cast<int>(i);
    return -1;
}
// A worksheet's place by the stages' Windows-1251 name.
int NameWriter::sheet_index_view(const std::string& name) const {
    // Finds the Sheet by name, then the slot holding that same pointer; -1 if either lookup fails.
    if (const Sheet* s = book_.find_sheet(name))
        for (std::size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].sheet == s) return static_cast<int>(i);
    return -1;
}

// Reuses an entry of the workbook's own SUPBOOK (0) covering exactly this one sheet, or appends
// one, so names on the same sheet share an entry.
std::uint16_t NameWriter::xti_for(int sheet) {
    for (std::size_t i = 0; i < xtis_.size(); ++i)
        if (xtis_[i].supbook == 0 && xtis_[i].first == sheet && xtis_[i].last == sheet)
            return static_cast<std::uint16_t>(i);
    xtis_.push_back({0, static_cast<std::int16_t>(sheet), static_cast<std::int16_t>(sheet)});
    return static_cast<std::uint16_t>(xtis_.size() - 1);
}

std::string NameWriter::range_name(const std::string& name, const wb::Range& r) {
    const int sheet = sheet_index_view(r.sheet);
    // Refused: a sheet missing from the file, a range outside 1..65536 rows or 1..256 columns, or
    // an inverted range.
    if (sheet < 0) refuse("имя \"" + name + "\" ссылается на несуществующий лист \"" + r.sheet + "\"");
    if (r.first_row < 1 || r.first_col < 1 || r.last_row > kMaxRows || r.last_col > kMaxCols ||
        r.last_row < r.first_row || r.last_col < r.first_col)
        refuse("имя \"" + name + "\" ссылается за пределы " + std::to_string(kMaxRows) + " строк или " +
               std::to_string(kMaxCols) + " столбцов");
    const std::u16string n = utf16(name);
    if (n.empty() || n.size() > kMaxNameLength) refuse("имя \"" + name + "\" пусто или слишком длинно");
    const bool wide = is_wide(n);
    std::string rgce;
    // One cell becomes a tRef3d (id, ixti, row, column); anything larger becomes a tArea3d with
    // both rows and both columns.
    const bool one = r.first_row == r.last_row && r.first_col == r.last_col;
    rgce.push_back(static_cast<char>(one ? ptg::kRef3d : ptg::kArea3d));
    // xti_for may append to xtis_, so names built here can lengthen the reference list that
    // write() emits.
    put16(rgce, xti_for(sheet));
    put16(rgce, static_cast<std::uint16_t>(r.first_row - 1));
    if (one) {
        put16(rgce, static_cast<std::uint16_t>(r.first_col - 1));
    } else {
        put16(rgce, static_cast<std::uint16_t>(r.last_row - 1));
        put16(rgce, static_cast<std::uint16_t>(r.first_col - 1));
        put16(rgce, static_cast<std::uint16_t>(r.last_col - 1));
    }
    // NAME header in the reader's layout: flags, key byte, name length, formula size, a u16, itab
    // 0 (a workbook-wide name) and four zero bytes.
    std::string d;
    put16(d, 0);
    d.push_back(0);
    d.push_back(static_cast<char>(n.size()));
    put16(d, static_cast<std::uint16_t>(rgce.size()));
    put16(d, 0);
    put16(d, 0);
    put32(d, 0);
    // The flag byte is 1 when the name needs two-byte characters.
    d.push_back(wide ? 1 : 0);
    put_chars(d, n, wide);
    return d + rgce;
}

void NameWriter::plan() {
    std::vector<NameOut>& names = names_;
    if (state_) {
        // The file's reference entries keep their places, so that kept
        // formulas still point at the same sheets.
        for (const KeptXti& x : state_->xtis) {
            // An entry whose sheets are gone stays as -1, -1, keeping its slot so the indices in
            // kept formulas still line up.
            Xti o{0, -1, -1};
            if (x.kind == KeptXti::Kind::Workbook) {
                // -2 marks the whole workbook, as the reader records it.
                o.first = o.last = -2;
            } else if (x.kind == KeptXti::Kind::External) {
                // The other workbooks follow the workbook's own SUPBOOK.
                o.supbook = static_cast<std::uint16_t>(x.book + 1);
                o.first = x.first_index;
                o.last = x.last_index;
            } else if (x.kind == KeptXti::Kind::Sheets) {
                const int a = sheet_index(x.first), b = sheet_index(x.last);
                // Both sheets must still exist and be in order; otherwise the entry stays -1, -1.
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
            // Rewrites itab to the sheet's new 1-based place; a workbook-wide name, with sheet -1,
            // gets 0.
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
                // A formula-only name must parse as an A1 reference, or it is refused.
                r = parse_a1_reference(n.formula);
            } catch (const SheetError&) {
                refuse("имя \"" + n.name + "\" содержит формулу \"" + n.formula +
                       "\", которая не является ссылкой на ячейки");
            }
        }
        names.push_back({std::move(key), range_name(n.name, *r), false});
    }
    // Name tokens in kept formulas count NAME records: renumber them.
    for (std::size_t i = 0; i < names.size(); ++i) name_index_.emplace(names[i].key, static_cast<std::uint16_t>(i + 1));
    for (auto& n : names) {
        // Only records copied from the file carry old name tokens; names built here hold none.
        if (!n.raw || !state_ || n.data.size() < lbl::kText + 1) continue;
        const std::size_t cch = static_cast<unsigned char>(n.data[lbl::kNameLength]);
        const std::size_t cce = le16(n.data, lbl::kFormulaSize);
        // The formula starts after the flag byte and the name's characters: a 5-character wide
        // name puts it at kText + 1 + 10.
        const std::size_t start = lbl::kText + 1 + cch * ((n.data[lbl::kText] & 1) ? 2 : 1);
        if (start + cce > n.data.size()) continue;
        // A false result is ignored; the record goes out with whichever tokens could be
        // renumbered.
        renumber(n.data, start, cce);
    }
}

// An old name token is a 1-based place in the file's NAME list. name_keys maps it to a key, and
// name_index_ maps that key to the new place.
bool NameWriter::renumber(std::string& d, std::size_t start, std::size_t cce) const {
    bool whole = true;
    const bool known = walk_tokens(std::string_view(d).substr(start, cce), [&](std::size_t op, unsigned char id) {
        std::size_t at = start + op;
        if (id == ptg::kNameX) {
            // A name through a reference entry: one of this workbook's own
            // (a sheet-local name) counts NAME records too; one of another
            // workbook counts that workbook's names.
            const std::uint16_t ixti = le16(d, at);
            // Entries of other workbooks, or deleted ones, are left untouched.
            if (ixti >= state_->xtis.size() || state_->xtis[ixti].kind == KeptXti::Kind::External ||
                state_->xtis[ixti].kind == KeptXti::Kind::Deleted)
                return;
            at += 2;
        } else if (id != ptg::kName) {
            return;
        }
        const std::uint16_t old = le16(d, at);
        // An old index of 0, or one past the file's name list, counts as a missing name.
        auto it = old == 0 || old > state_->name_keys.size() ? name_index_.end()
                                                             : name_index_.find(state_->name_keys[old - 1]);
        if (it == name_index_.end()) {
            whole = false;
            return;
        }
        set16(d, at, it->second);
    });
    // True only if every token was known and every name was found; d may be partly rewritten even
    // when false.
    return known && whole;
}

void NameWriter::write(std::string& g, bool formulas_kept) const {
    const std::vector<NameOut>& names = names_;
    // Nothing is written when there are no names and no reference entry a kept formula could use.
    if (names.empty() && (xtis_.empty() || !formulas_kept)) return;
    std::string sup;
    // The workbook's own SUPBOOK (sheet count, then 0x0401, the reader's test) comes first, so the
    // other workbooks take indices 1 and up, as plan numbered them.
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
        // Signed first and last go out as u16, so -2 becomes 0xFFFE.
        put16(ext, static_cast<std::uint16_t>(x.first));
        put16(ext, static_cast<std::uint16_t>(x.last));
    }
    record(g, rt::kExternSheet, ext);
    for (const auto& n : names) record(g, rt::kName, n.data);
}

}  // namespace ogl::sheet::xls
