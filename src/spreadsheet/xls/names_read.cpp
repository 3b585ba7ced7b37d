// Reading the names of a BIFF8 workbook and the references they go through.
#include <algorithm>

#include "common/cp1251.h"
#include "spreadsheet/xls/names.h"

namespace ogl::sheet::xls {

namespace {

const char* const kBuiltinNames[] = {"Consolidate_Area", "Auto_Open",      "Auto_Close",    "Extract",
                                     "Database",         "Criteria",       "Print_Area",    "Print_Titles",
                                     "Recorder",         "Data_Form",      "Auto_Activate", "Auto_Deactivate",
                                     "Sheet_Title",      "_FilterDatabase"};

// A formula that is one 3-D reference (tRef3d or tArea3d): its reference
// list entry, its cells and whether every one of them is anchored ($A$1,
// not relative). False for any other formula, or cells beyond the
// columns of an .xls sheet.
bool read_ref3d(std::string_view rgce, std::uint16_t& ixti, wb::Range& range, bool& anchored) {
    if (rgce.empty()) return false;
    const unsigned char base = ptg::base(static_cast<unsigned char>(rgce[0]));
    if (!((base == ptg::kRef3d && rgce.size() == ref3d::kRefSize) ||
          (base == ptg::kArea3d && rgce.size() == ref3d::kAreaSize)))
        return false;
    ixti = le16(rgce, 1);
    // Columns carry the relative flags of their cell in the two top bits.
    if (base == ptg::kRef3d) {
        range.first_row = range.last_row = le16(rgce, 3) + 1;
        range.first_col = range.last_col = (le16(rgce, 5) & ref3d::kColumn) + 1;
        anchored = (le16(rgce, 5) & ref3d::kRelative) == 0;
    } else {
        range.first_row = le16(rgce, 3) + 1;
        range.last_row = le16(rgce, 5) + 1;
        range.first_col = (le16(rgce, 7) & ref3d::kColumn) + 1;
        range.last_col = (le16(rgce, 9) & ref3d::kColumn) + 1;
        anchored = ((le16(rgce, 7) | le16(rgce, 9)) & ref3d::kRelative) == 0;
    }
    return range.first_col <= kMaxCols && range.last_col <= kMaxCols;
}

}  // namespace

bool NameReader::take(const Record& r) {
    const std::string_view d = r.data();
    switch (r.type) {
        case rt::kSupBook: {
            const bool self = d.size() >= 4 && le16(d, 2) == 0x0401;
            supbook_external_.push_back(self ? -1 : static_cast<int>(state_.external_books.size()));
            if (!self) {
                state_.external_books.emplace_back();
                keep_parts(state_.external_books.back(), r);
            }
            return true;
        }
        case rt::kExternName:
        case rt::kXct:
        case rt::kCrn:
            if (!supbook_external_.empty() && supbook_external_.back() >= 0)
                keep_parts(state_.external_books.back(), r);
            return true;
        case rt::kExternSheet: {
            Cursor c(r, stream_);
            const std::size_t n = c.u16();
            for (std::size_t i = 0; i < n; ++i) {
                Xti x;
                x.supbook = c.u16();
                x.first = static_cast<std::int16_t>(c.u16());
                x.last = static_cast<std::int16_t>(c.u16());
                xtis_.push_back(x);
            }
            return true;
        }
        case rt::kName: names_.push_back(r); return true;
        default: return false;
    }
}

// The sheets an EXTERNSHEET entry points at, for a name's reference.
KeptXti NameReader::resolve(const Xti& x, const std::vector<SheetEntry>& sheets) const {
    KeptXti k;
    if (x.supbook >= supbook_external_.size()) return k;
    if (supbook_external_[x.supbook] >= 0) {
        k.kind = KeptXti::Kind::External;
        k.book = static_cast<std::size_t>(supbook_external_[x.supbook]);
        k.first_index = x.first;
        k.last_index = x.last;
        return k;
    }
    if (x.first == -2) {
        k.kind = KeptXti::Kind::Workbook;
        return k;
    }
    if (x.first < 0 || x.last < x.first || static_cast<std::size_t>(x.last) >= sheets.size()) return k;
    k.kind = KeptXti::Kind::Sheets;
    k.first = sheets[static_cast<std::size_t>(x.first)].exact_name.utf8();
    k.last = sheets[static_cast<std::size_t>(x.last)].exact_name.utf8();
    return k;
}

void NameReader::read(Book& book, const std::vector<SheetEntry>& sheets) {
    for (const Xti& x : xtis_) state_.xtis.push_back(resolve(x, sheets));
    for (const Record& r : names_) {
        Cursor c(r, stream_);
        const std::uint16_t flags = c.u16();
        c.u8();
        const std::size_t cch = c.u8();
        const std::size_t cce = c.u16();
        c.u16();
        const std::uint16_t itab = c.u16();
        c.skip(4);
        const unsigned char sflags = c.u8();
        const std::u16string raw_name = c.chars(cch, sflags);
        const std::string rgce = c.bytes(cce);
        KeptName k;
        bool exact = true;
        if ((flags & lbl::kBuiltin) && raw_name.size() == 1 && raw_name[0] < std::size(kBuiltinNames)) {
            k.name = kBuiltinNames[raw_name[0]];
        } else {
            const ExactText name = ExactText::from_utf16(raw_name);
            k.name = name.view;
            exact = !name.exact;
        }
        if (itab != 0) {
            if (itab > sheets.size()) stream_.fail("имя \"" + k.name + "\" принадлежит несуществующему листу");
            k.local_sheet = sheets[itab - 1].exact_name.utf8();
        }
        // A name beyond Windows-1251 keeps its own spelling: it stays out
        // of the model, where it would merge with a name that looks alike.
        const std::string spelling = exact ? std::string() : ExactText::from_utf16(raw_name).utf8();
        k.key = name_key(k.local_sheet, k.name, exact ? nullptr : &spelling);
        state_.name_keys.push_back(k.key);
        for (auto p : r.parts) k.data.append(p);
        if (exact && !(flags & lbl::kBuiltin) && itab == 0 && !k.name.empty()) {
            if (auto range = single_range(book, sheets, rgce)) {
                book.set_name(Name{k.name, *range, {}});
                continue;
            }
            k.in_model = true;
            k.formula = describe(rgce);
            book.set_name(Name{k.name, std::nullopt, k.formula});
        }
        state_.kept_names.push_back(std::move(k));
    }
}

// The range of a formula that is one 3-D reference to one sheet.
std::optional<wb::Range> NameReader::single_range(const Book& book, const std::vector<SheetEntry>& sheets,
                                                  std::string_view rgce) const {
    std::uint16_t ixti = 0;
    wb::Range range;
    bool anchored = false;
    if (!read_ref3d(rgce, ixti, range, anchored) || !anchored || ixti >= state_.xtis.size()) return std::nullopt;
    const KeptXti& x = state_.xtis[ixti];
    if (x.kind != KeptXti::Kind::Sheets || x.first != x.last) return std::nullopt;
    // The stages name sheets in Windows-1251: a sheet beyond it, or one
    // that looks like another there, leaves the name a formula of its own.
    const ExactText sheet = ExactText::from_utf8(x.first);
    if (sheet.exact || !book.find_sheet(sheet.view)) return std::nullopt;  // beyond Windows-1251, or no worksheet
    if (std::count_if(sheets.begin(), sheets.end(),
                      [&](const SheetEntry& e) { return cp1251::upper(e.name) == cp1251::upper(sheet.view); }) != 1)
        return std::nullopt;
    range.sheet = sheet.view;
    if (range.last_row < range.first_row || range.last_col < range.first_col) return std::nullopt;
    return range;
}

// A short text for a name the model keeps only as a formula.
std::string NameReader::describe(std::string_view rgce) const {
    if (rgce.empty()) return "#REF!";
    std::uint16_t ixti = 0;
    wb::Range range;
    bool anchored = false;
    if (read_ref3d(rgce, ixti, range, anchored)) {
        if (ixti >= state_.xtis.size() || state_.xtis[ixti].kind != KeptXti::Kind::Sheets) return "#REF!";
        const KeptXti& x = state_.xtis[ixti];
        range.sheet = cp1251::from_utf8(x.first == x.last ? x.first : x.first + ":" + x.last);
        return a1_reference(range);
    }
    if (ptg::base(static_cast<unsigned char>(rgce[0])) == ptg::kInt && rgce.size() == 3)
        return std::to_string(le16(rgce, 1));
    return "#FORMULA";
}

}  // namespace ogl::sheet::xls
