/*
 * Reads a worksheet's FORMULA records and the STRING and group records that follow them into
 * SheetFormulas, and writes back the formulas that formulas_going_back selects. FormulaReader
 * depends on record order. formula() sets last_ and last_at_, and text_result() and group() attach
 * to that formula. finish() must run after every cell is read. FormulaWriter::plan must run for a
 * sheet before write() is called for its cells; plan renumbers name tokens through NameWriter.
 * walk_tokens measures token bytes for both sides and for NameWriter::renumber.
 */
#include "spreadsheet/xls/formula_records.h"

#include <vector>

#include "spreadsheet/xls/names.h"
#include "spreadsheet/xls/record_writer.h"

namespace ogl::sheet::xls {

namespace {

// Whether a FORMULA record is kept with the value its cell was read with:
// one whose tokens are all known, or a cell of a shared, array or table
// formula (then `anchor` is the cell whose FORMULA the group's record follows).
bool keep_formula(std::string_view d, std::optional<CellAt>& anchor) {
    if (d.size() < fmla::kTokens) return false;
    const std::size_t cce = le16(d, fmla::kSize);
    // A cce of zero, or one running past the data, rejects the record; an empty rgce would have no
    // first token to test.
    if (fmla::kTokens + cce > d.size() || cce == 0) return false;
    const std::string_view rgce = d.substr(fmla::kTokens, cce);
    const unsigned char first = static_cast<unsigned char>(rgce[0]);
    // A 5-byte tExp or tTbl holds the group's anchor as a 0-based row u16 and column u16, stored
    // here 1-based: row 4, column 2 give anchor {5, 3}.
    if ((first == ptg::kExp || first == ptg::kTbl) && cce == 5) {
        anchor = CellAt{le16(rgce, 1) + 1, le16(rgce, 3) + 1};
        return true;
    }
    bool external = false;
    // An unknown token, or one running past the end, makes walk_tokens false, so the formula is
    // dropped.
    if (!walk_tokens(rgce, [&](std::size_t, unsigned char id) { external |= id == ptg::kNameX; })) return false;
    return !external;  // names of other files or add-ins are not kept
}

// The range an ARRAY or TABLE record's formula fills (its first 6 bytes:
// first and last row, u16, first and last column, u8).
std::optional<wb::Range> group_area(std::string_view d) {
    if (d.size() < 6) return std::nullopt;
    wb::Range area{
        {}, le16(d, 0) + 1, static_cast<unsigned char>(d[4]) + 1, le16(d, 2) + 1, static_cast<unsigned char>(d[5]) + 1};
    if (area.last_row < area.first_row || area.last_col < area.first_col) return std::nullopt;
    return area;
}

}  // namespace

void FormulaReader::formula(const Record& r, unsigned row, unsigned col) {
    // Cleared first, so a dropped FORMULA leaves no earlier formula for a later STRING or group
    // record to attach to.
    last_ = nullptr;
    std::optional<CellAt> anchor;
    // A record made of more than one part is not kept.
    if (r.parts.size() != 1 || !keep_formula(r.data(), anchor)) return;
    // A text result comes with the STRING record next.
    last_at_ = {static_cast<int>(row) + 1, static_cast<int>(col) + 1};
    SheetFormulas::Formula kept;
    kept.origin = origin_of(sheet_.cell(last_at_.first, last_at_.second));
    kept.file.data = std::string(r.data());
    if (anchor) {
        // The first cell seen with an anchor creates the group; later cells with the same anchor
        // share its index.
        auto [it, added] = group_at_.try_emplace(*anchor, 0);
        if (added) {
            it->second = formulas_.add_group();
            formulas_.groups.back().file.anchor = *anchor;
        }
        kept.group = it->second;
    }
    // Charges the budget in units of about 56 bytes plus one: a total of 200 bytes gives 200 / 56
    // + 1 = 4.
    budget_.add(static_cast<long long>((sizeof(kept) + 64 + kept.file.data.size()) / 56 + 1), sheet_);
    // last_ points into a std::map node, which later insertions do not move; it stays valid until
    // the next formula() or an erase.
    last_ = &(formulas_.cells[last_at_] = std::move(kept));
}

void FormulaReader::text_result(const Record& r) {
    // A STRING with no kept formula just before it is ignored.
    if (!last_) return;
    if (r.parts.size() == 1) {
        last_->file.string_data = std::string(r.data());
        last_->origin = origin_of(sheet_.cell(last_at_.first, last_at_.second));
    } else {
        // Not kept: its group cannot go back whole.
        formulas_.break_group(last_->group);
        formulas_.cells.erase(last_at_);
    }
    // Each STRING record is consumed once.
    last_ = nullptr;
}

void FormulaReader::group(const Record& r) {
    // The record of the group whose anchor the formula before it is.
    if (!last_ || last_->group < 0 || r.parts.size() != 1) return;
    auto& group = formulas_.groups[static_cast<std::size_t>(last_->group)];
    // Only the anchor's own FORMULA is followed by its group record; a group record after any
    // other cell of the group is ignored.
    if (group.file.anchor != last_at_) return;
    group.file.record = RawRecord{r.type, std::string(r.data())};
    // SHRFMLA needs no area here; an ARRAY or TABLE whose range is short or inverted leaves its
    // group not whole.
    if (r.type != rt::kShrFmla && !(group.area = group_area(r.data()))) group.whole = false;
}

void FormulaReader::finish() {
    // A group without its record goes back as values; an array's or a
    // table's range as read.
    for (auto& group : formulas_.groups)
        if (group.file.record.type == 0) group.whole = false;
    formulas_.take_area_digests(sheet_);
}

void FormulaWriter::plan(const Sheet& sheet, const SheetState* st, const NameWriter& names) {
    // Each plan starts empty so one writer serves sheet after sheet; any_kept_ is not reset, so it
    // reports across every sheet planned.
    formulas_.clear();
    group_records_.clear();
    string_records_.clear();
    if (!st) return;
    std::map<CellAt, std::string> renumbered;
    std::vector<RawRecord> group_records(st->formulas.groups.size());
    auto writable = [&](const CellAt& at, const SheetFormulas::Formula& f) {
        // Cells past the BIFF8 limits, or with no stored cell, are not written. Grouped formulas
        // skip renumbering here because their name tokens sit in the group record.
        if (at.first > kMaxRows || at.second > kMaxCols || !sheet.cell(at.first, at.second)) return false;
        if (f.group >= 0) return true;
        std::string d = f.file.data;
        // Renumbering works on a copy, stored only when every name is still there.
        if (!names.renumber(d, fmla::kTokens, le16(d, fmla::kSize))) return false;
        renumbered.emplace(at, std::move(d));
        return true;
    };
    auto group_writable = [&](std::size_t g, const SheetFormulas::Group& group) {
        RawRecord r = group.file.record;
        // The token start depends on the record type, and cce is the u16 just before it. TABLE has
        // no start, so its record is copied unchanged.
        const std::size_t start = r.type == rt::kShrFmla ? fmla::kSharedTokens
                                  : r.type == rt::kArray ? fmla::kArrayTokens
                                                         : 0;
        if (start != 0 && !(r.data.size() >= start && start + le16(r.data, start - 2) <= r.data.size() &&
                            names.renumber(r.data, start, le16(r.data, start - 2))))
            return false;
        group_records[g] = std::move(r);
        return true;
    };
    for (const auto& [at, f] : formulas_going_back(sheet, st->formulas, writable, group_writable)) {
        if (f->group < 0) {
            // at() expects writable to have stored a renumbered copy for every ungrouped formula
            // returned here.
            formulas_[at] = std::move(renumbered.at(at));
        } else {
            formulas_[at] = f->file.data;
            const std::size_t g = static_cast<std::size_t>(f->group);
            // Only the anchor carries the group record, so it is written once, right after the
            // anchor's FORMULA.
            if (st->formulas.groups[g].file.anchor == at) group_records_[at] = std::move(group_records[g]);
        }
        // string_records_ points into st's formulas, so that state must outlive every write().
        if (!f->file.string_data.empty()) string_records_[at] = &f->file.string_data;
    }
    if (!formulas_.empty()) any_kept_ = true;
}

// Only for a cell where has() is true: at() throws otherwise.
void FormulaWriter::write(std::string& out, int row, int col, std::uint16_t xf) const {
    const CellAt at{row + 1, col + 1};
    std::string d = formulas_.at(at);
    // Bytes 0, 2 and 4 hold the row, column and format index, overwritten with the cell's place
    // and format now.
    set16(d, 0, static_cast<std::uint16_t>(row));
    set16(d, 2, static_cast<std::uint16_t>(col));
    set16(d, 4, xf);
    // Its result is the one last calculated: calculate again on opening,
    // since the cells it reads may have changed.
    set16(d, fmla::kFlags, static_cast<std::uint16_t>(le16(d, fmla::kFlags) | fmla::kRecalc));
    record(out, rt::kFormula, d);
    // Order is FORMULA, then the group record, then STRING.
    if (auto g = group_records_.find(at); g != group_records_.end()) record(out, g->second.type, g->second.data);
    if (auto t = string_records_.find(at); t != string_records_.end()) record(out, rt::kString, *t->second);
}

// Steps through the tokens by their fixed or encoded sizes, calling f with each payload's offset
// and the id from ptg::base, not the raw byte. Returns false for an unknown id or a token running
// past the end.
bool walk_tokens(std::string_view rgce, const std::function<void(std::size_t, unsigned char)>& f) {
    std::size_t i = 0;
    while (i < rgce.size()) {
        const unsigned char id = static_cast<unsigned char>(rgce[i]);
        const unsigned char base = ptg::base(id);
        std::size_t size = 0;
        if (id >= ptg::kFirstOperator && id <= ptg::kLastOperator) {
            size = 0;
        } else {
            switch (base) {
                case ptg::kExp:
                case ptg::kTbl: size = 4; break;
                case ptg::kStr:
                    if (i + 3 > rgce.size()) return false;
                    // A tStr holds a count byte, a flags byte, then characters of one byte, or two
                    // when flag bit 0 is set: count 3 with the bit set gives 2 + 6 = 8.
                    size = 2 + static_cast<std::size_t>(static_cast<unsigned char>(rgce[i + 1])) *
                                   ((static_cast<unsigned char>(rgce[i + 2]) & 1) ? 2 : 1);
                    break;
                case ptg::kAttr: {
                    if (i + 4 > rgce.size()) return false;
                    size = 3;
                    // Bit 0x04 adds a jump table of count + 1 u16 entries: a count of 2 adds 6,
                    // for a size of 9.
                    if (static_cast<unsigned char>(rgce[i + 1]) & 0x04)
                        size += (std::size_t{le16(rgce, i + 2)} + 1) * 2;
                    break;
                }
                case ptg::kErr:
                case ptg::kBool: size = 1; break;
                case ptg::kInt: size = 2; break;
                case ptg::kNum: size = 8; break;
                case ptg::kArray: size = 7; break;
                case ptg::kFunc: size = 2; break;
                case ptg::kFuncVar: size = 3; break;
                case ptg::kName: size = 4; break;
                case ptg::kRef:
                case ptg::kRefErr:
                case ptg::kRefN: size = 4; break;
                case ptg::kArea:
                case ptg::kAreaErr:
                case ptg::kAreaN: size = 8; break;
                case ptg::kMemArea:
                case ptg::kMemErr:
                case ptg::kMemNoMem: size = 6; break;
                case ptg::kMemFunc: size = 2; break;
                case ptg::kNameX: size = 6; break;
                case ptg::kRef3d:
                case ptg::kRefErr3d: size = 6; break;
                case ptg::kArea3d:
                case ptg::kAreaErr3d: size = 10; break;
                default: return false;
            }
        }
        if (i + 1 + size > rgce.size()) return false;
        f(i + 1, base);
        i += 1 + size;
    }
    return true;
}

}  // namespace ogl::sheet::xls
