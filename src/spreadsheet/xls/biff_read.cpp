// Reading the BIFF8 "Workbook" stream: the globals (sheets, shared strings,
// formatting, defined names), then each worksheet's cells.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "common/cp1251.h"
#include "spreadsheet/cell_budget.h"
#include "spreadsheet/xls/biff.h"
#include "spreadsheet/xls/cell_records.h"
#include "spreadsheet/xls/record_reader.h"

namespace ogl::sheet::xls {

namespace {

constexpr const char* kDamaged = "файл .xls повреждён или не поддерживается: ";

[[noreturn]] void fail(const std::string& why) { throw SheetError(kDamaged + why); }

ExactText exact_text(const std::u16string& s) { return ExactText::from_utf16(s); }

const char* const kBuiltinNames[] = {"Consolidate_Area", "Auto_Open",      "Auto_Close",    "Extract",
                                     "Database",         "Criteria",       "Print_Area",    "Print_Titles",
                                     "Recorder",         "Data_Form",      "Auto_Activate", "Auto_Deactivate",
                                     "Sheet_Title",      "_FilterDatabase"};

// Sheet records kept as they are, all of which come before the cells:
// calculation settings, the sheet options, page setup, column widths and
// the autofilter.
bool is_sheet_setting(std::uint16_t type) {
    switch (type) {
        case 0x000C:
        case 0x000D:
        case 0x000F:
        case 0x0010:
        case 0x0011:
        case 0x005F:  // calculation
        case 0x0080:
        case 0x0081:
        case 0x0082:
        case 0x002A:
        case 0x002B:  // guts, options, printing
        case 0x0014:
        case 0x0015:
        case 0x0083:
        case 0x0084:  // header, footer, centring
        case 0x0026:
        case 0x0027:
        case 0x0028:
        case 0x0029:
        case 0x00A1:  // margins, page setup
        case 0x001A:
        case 0x001B:  // page breaks
        case rt::kDefaultRowHeight:
        case rt::kDefColWidth:
        case rt::kColInfo:
        case rt::kStandardWidth:
        case rt::kFilterMode:
        case rt::kAutoFilterInfo:
        case rt::kAutoFilter: return true;
        default: return false;
    }
}

struct SheetEntry {
    std::uint32_t offset = 0;
    std::uint8_t visibility = 0;
    std::uint8_t type = 0;
    std::string name;  // Windows-1251, for messages
    ExactText exact_name;
};

struct NameRecord {
    Record rec;
};

class WorkbookReader {
public:
    WorkbookReader(Book& book, std::string_view s) : book_(book), s_(s), stream_(s, kDamaged) {}

    void run() {
        auto state = std::make_shared<BookState>();
        state_ = state.get();
        read_globals();
        std::vector<std::size_t> sequential = substreams_after(globals_end_);
        std::size_t seq_index = 0;
        for (std::size_t i = 0; i < sheets_.size(); ++i) {
            const SheetEntry& e = sheets_[i];
            const std::size_t fallback = seq_index < sequential.size() ? sequential[seq_index] : s_.size();
            ++seq_index;
            std::size_t pos = e.offset;
            if (!is_bof_at(pos)) {
                // A wrong offset: take the sheets in the order they follow the globals.
                pos = fallback;
                if (!is_bof_at(pos)) {
                    if (e.type != 0) continue;  // a chart or macro sheet lost in the file: left out
                    fail("лист \"" + e.name + "\" не найден в потоке");
                }
            }
            const std::string_view bof = stream_.read(pos, false).data();
            if (e.type != 0 || bof.size() < 4 || le16(bof, 2) != bof::kWorksheet) {
                keep_other_sheet(e, i, pos);
                continue;
            }
            read_sheet(e, pos);
        }
        read_names();
        book_.format_state = std::move(state);
    }

private:
    bool is_bof_at(std::size_t pos) const {
        return pos + 8 <= s_.size() && pos >= globals_end_ && le16(s_, pos) == rt::kBof && le16(s_, pos + 2) >= 4;
    }

    // Offsets of the top-level substreams after the globals.
    std::vector<std::size_t> substreams_after(std::size_t pos) const {
        std::vector<std::size_t> out;
        int depth = 0;
        while (pos + 4 <= s_.size()) {
            const std::uint16_t type = le16(s_, pos);
            const std::size_t size = le16(s_, pos + 2);
            if (pos + 4 + size > s_.size()) break;
            if (type == rt::kBof) {
                if (depth == 0) out.push_back(pos);
                ++depth;
            } else if (type == rt::kEof && depth > 0) {
                --depth;
            } else if (type == 0 && size == 0 && depth == 0) {
                break;  // padding after the last sheet
            }
            pos += 4 + size;
        }
        return out;
    }

    void check_bof(const Record& r) {
        const std::string_view d = r.data();
        if (r.type != rt::kBof) {
            if (is_old_excel_bof(r.type)) fail("книга в старом формате (BIFF2-4), читаются только файлы Excel 97-2003");
            fail("поток Workbook не начинается с записи BOF");
        }
        if (d.size() < 4) fail("короткая запись BOF");
        if (le16(d, 0) != bof::kBiff8)
            fail("книга в старом формате (BIFF5, Excel 5.0/95), читаются только файлы Excel 97-2003");
        if (le16(d, 2) != bof::kGlobals) fail("поток Workbook не начинается с общих данных книги");
    }

    void read_globals() {
        Record r = stream_.read(0);
        check_bof(r);
        std::size_t pos = r.next;
        bool have_sst = false;
        while (true) {
            if (pos + 4 > s_.size()) fail("у общих данных книги нет записи EOF");
            stream_.read(pos, r);
            pos = r.next;
            const std::string_view d = r.data();
            switch (r.type) {
                case rt::kEof: globals_end_ = pos; return;
                case rt::kFilePass: fail("книга зашифрована (защищена паролем); сохраните её без пароля");
                case rt::kBof: fail("у общих данных книги нет записи EOF");
                case rt::kWindow1:
                    if (state_->window1.empty() && d.size() >= 18) state_->window1 = std::string(d.substr(0, 18));
                    break;
                case rt::kDateMode:
                case rt::kFont:
                case rt::kFormat:
                case rt::kXf:
                case rt::kStyle:
                case rt::kPalette: keep_parts(state_->formatting, r); break;
                case rt::kBoundSheet: {
                    Cursor c(r, stream_);
                    SheetEntry e;
                    e.offset = c.u32();
                    e.visibility = c.u8() & 3;
                    e.type = c.u8();
                    e.exact_name = exact_text(c.xl_string(true));
                    e.name = e.exact_name.view;
                    sheets_.push_back(std::move(e));
                    break;
                }
                case rt::kSupBook: {
                    const bool self = d.size() >= 4 && le16(d, 2) == 0x0401;
                    supbook_external_.push_back(self ? -1 : static_cast<int>(state_->external_books.size()));
                    if (!self) {
                        state_->external_books.emplace_back();
                        keep_parts(state_->external_books.back(), r);
                    }
                    break;
                }
                case rt::kExternName:
                case rt::kXct:
                case rt::kCrn:
                    if (!supbook_external_.empty() && supbook_external_.back() >= 0)
                        keep_parts(state_->external_books.back(), r);
                    break;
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
                    break;
                }
                case rt::kName: names_.push_back(r); break;
                case rt::kMsoDrawingGroup: keep_parts(state_->drawing_group, r); break;
                case rt::kSst:
                    if (have_sst) fail("две таблицы общих строк");
                    have_sst = true;
                    read_sst(r);
                    break;
                default: break;
            }
        }
    }

    void read_sst(const Record& r) {
        Cursor c(r, stream_);
        c.u32();  // references: not needed
        const std::uint32_t unique = c.u32();
        if (unique > 0x7FFFFFFF) fail("недопустимое число общих строк");
        // Each string takes at least 3 bytes: never trust the count to reserve.
        std::size_t total = 0;
        for (auto p : r.parts) total += p.size();
        sst_.reserve(std::min<std::size_t>(unique, total / 3 + 1));
        for (std::uint32_t i = 0; i < unique; ++i) {
            if (c.at_end())
                fail("в таблице общих строк " + std::to_string(i) + " строк, а не " + std::to_string(unique) +
                     ", как в её заголовке");
            sst_.push_back(exact_text(c.xl_string()).cell());
        }
    }

    // A record and its CONTINUE parts, each as a record of its own.
    static void keep_parts(std::vector<RawRecord>& into, const Record& r) {
        for (std::size_t i = 0; i < r.parts.size(); ++i)
            into.push_back({i == 0 ? r.type : rt::kContinue, std::string(r.parts[i])});
    }

    struct Xti {
        std::uint16_t supbook = 0;
        std::int16_t first = 0;
        std::int16_t last = 0;
    };

    // Whether a FORMULA record is kept with the value its cell was read with:
    // one whose tokens are all known, or a cell of a shared, array or table
    // formula (then `anchor` is the cell whose FORMULA the group's record follows).
    static bool keep_formula(std::string_view d, std::optional<CellAt>& anchor) {
        if (d.size() < fmla::kTokens) return false;
        const std::size_t cce = le16(d, fmla::kSize);
        if (fmla::kTokens + cce > d.size() || cce == 0) return false;
        const std::string_view rgce = d.substr(fmla::kTokens, cce);
        const unsigned char first = static_cast<unsigned char>(rgce[0]);
        if ((first == ptg::kExp || first == ptg::kTbl) && cce == 5) {
            anchor = CellAt{le16(rgce, 1) + 1, le16(rgce, 3) + 1};
            return true;
        }
        bool external = false;
        if (!walk_tokens(rgce, [&](std::size_t, unsigned char id) { external |= id == ptg::kNameX; })) return false;
        return !external;  // names of other files or add-ins are not kept
    }

    // The range an ARRAY or TABLE record's formula fills (its first 6 bytes:
    // first and last row, u16, first and last column, u8).
    static std::optional<wb::Range> group_area(std::string_view d) {
        if (d.size() < 6) return std::nullopt;
        wb::Range area{{},
                       le16(d, 0) + 1,
                       static_cast<unsigned char>(d[4]) + 1,
                       le16(d, 2) + 1,
                       static_cast<unsigned char>(d[5]) + 1};
        if (area.last_row < area.first_row || area.last_col < area.first_col) return std::nullopt;
        return area;
    }

    // A chart, macro or dialog sheet: its substream as it lies in the file.
    void keep_other_sheet(const SheetEntry& e, std::size_t position, std::size_t pos) {
        BookState::OtherSheet other;
        other.position = position;
        other.visibility = e.visibility;
        other.type = e.type;
        other.name = e.exact_name.utf8();
        Record r;
        stream_.read(pos, r);
        keep_parts(other.records, r);
        pos = r.next;
        SheetNesting nesting;
        while (true) {
            if (pos + 4 > s_.size()) fail("у листа \"" + e.name + "\" нет записи EOF");
            stream_.read(pos, r);
            const SheetNesting::Step step = nesting.step(r.type, r.data());
            if (step == SheetNesting::Step::End && r.type != rt::kEof) break;  // EOF missing
            keep_parts(other.records, r);
            pos = r.next;
            if (step == SheetNesting::Step::End) break;
        }
        state_->other_sheets.push_back(std::move(other));
    }

    // Most records of a sheet are single cells: a shared string, a number or
    // a blank. They are read here in place, without gathering the record's
    // parts; anything else (a short record, one continued, another type) is
    // left to the general reading. Moves `pos` past the record it read.
    template <class Put>
    bool read_plain_cell(std::size_t& pos, Put& put) const {
        std::uint16_t type = 0;
        std::string_view d;
        std::size_t next = 0;
        if (!stream_.single(pos, type, d, next) || read_single_cell(type, d, sst_, put) != SingleCell::Read)
            return false;
        pos = next;
        return true;
    }

    void read_sheet(const SheetEntry& e, std::size_t pos) {
        Record r = stream_.read(pos);
        Sheet* added = nullptr;
        try {
            added = &book_.add_sheet(e.exact_name);
        } catch (const SheetError&) {
            fail("два листа с именем \"" + e.name + "\"");
        }
        Sheet& sheet = *added;
        auto state = std::make_shared<SheetState>();
        state->visibility = e.visibility;
        pos = r.next;
        SheetNesting nesting;
        bool pending = false;  // a FORMULA whose text is in the next STRING record
        int pending_row = 0, pending_col = 0;
        std::uint32_t pending_xf = 0;
        SheetFormulas& formulas = state->formulas;
        SheetFormulas::Formula* last_formula = nullptr;  // the formula a STRING or group record belongs to
        CellAt last_formula_at{0, 0};
        std::map<CellAt, int> group_at;  // the groups by their anchors
        auto put = [&](unsigned row, unsigned col, Cell cell) {
            if (col >= kMaxCols) fail("лист \"" + e.name + "\": ячейка за столбцом " + std::to_string(kMaxCols));
            budget_.take(sheet, static_cast<int>(row) + 1, static_cast<int>(col) + 1, cell);
            sheet.set_cell(static_cast<int>(row) + 1, static_cast<int>(col) + 1, std::move(cell));
        };
        while (true) {
            if (pos + 4 > s_.size()) fail("у листа \"" + e.name + "\" нет записи EOF");
            if (!nesting.inside() && read_plain_cell(pos, put)) continue;
            stream_.read(pos, r);
            pos = r.next;
            const SheetNesting::Step step = nesting.step(r.type, r.data());
            if (step == SheetNesting::Step::End) break;
            if (step == SheetNesting::Step::Skip) {
                keep_parts(state->drawing, r);  // an embedded chart
                continue;
            }
            Cursor c(r, stream_);
            const std::string_view d = r.data();
            switch (r.type) {
                case rt::kLabelSst:
                case rt::kNumber:
                case rt::kRk:
                case rt::kBlank: {
                    // The single-cell records the fast path leaves here: continued or damaged.
                    const std::string whole = r.joined();
                    switch (read_single_cell(r.type, whole, sst_, put)) {
                        case SingleCell::Short: stream_.short_record(r.type);
                        case SingleCell::NoString:
                            fail("лист \"" + e.name + "\": ячейка ссылается на общую строку " +
                                 std::to_string(le32(whole, 6)) + " из " + std::to_string(sst_.size()));
                        default: break;
                    }
                    break;
                }
                case rt::kLabel:
                case rt::kRString: {
                    const unsigned row = c.u16(), col = c.u16(), xf = c.u16();
                    put(row, col, Cell::text(c.xl_string(), xf));
                    break;
                }
                case rt::kMulRk:
                case rt::kMulBlank:
                    if (const char* fault = read_multiple_cells(r.type, d, put))
                        fail("лист \"" + e.name + "\": " + fault);
                    break;
                case rt::kBoolErr: {
                    const unsigned row = c.u16(), col = c.u16(), xf = c.u16();
                    const unsigned char v = c.u8(), is_error = c.u8();
                    put(row, col, is_error ? Cell::error(v, xf) : Cell::boolean(v != 0, xf));
                    break;
                }
                case rt::kFormula:
                case rt::kFormulaOld: {
                    const unsigned row = c.u16(), col = c.u16(), xf = c.u16();
                    const std::string result = c.bytes(8);
                    last_formula = nullptr;
                    put(row, col, formula_result(result, xf, pending));
                    if (pending) {
                        pending_row = static_cast<int>(row);
                        pending_col = static_cast<int>(col);
                        pending_xf = xf;
                    }
                    std::optional<CellAt> anchor;
                    if (r.parts.size() == 1 && keep_formula(d, anchor)) {
                        // A text result comes with the STRING record next.
                        last_formula_at = {static_cast<int>(row) + 1, static_cast<int>(col) + 1};
                        SheetFormulas::Formula kept;
                        kept.origin = origin_of(sheet.cell(last_formula_at.first, last_formula_at.second));
                        kept.file.data = std::string(d);
                        if (anchor) {
                            auto [it, added] = group_at.try_emplace(*anchor, 0);
                            if (added) {
                                it->second = formulas.add_group();
                                formulas.groups.back().file.anchor = *anchor;
                            }
                            kept.group = it->second;
                        }
                        budget_.add(static_cast<long long>((sizeof(kept) + 64 + kept.file.data.size()) / 56 + 1),
                                    sheet);
                        last_formula = &(formulas.cells[last_formula_at] = std::move(kept));
                    }
                    break;
                }
                case rt::kString:
                    if (pending) {
                        put(static_cast<unsigned>(pending_row), static_cast<unsigned>(pending_col),
                            Cell::text(c.xl_string(), pending_xf));
                        pending = false;
                        if (last_formula) {
                            if (r.parts.size() == 1) {
                                last_formula->file.string_data = std::string(d);
                                last_formula->origin =
                                    origin_of(sheet.cell(last_formula_at.first, last_formula_at.second));
                            } else {
                                // Not kept: its group cannot go back whole.
                                formulas.break_group(last_formula->group);
                                formulas.cells.erase(last_formula_at);
                            }
                            last_formula = nullptr;
                        }
                    }
                    break;
                case rt::kShrFmla:
                case rt::kArray:
                case rt::kTable:
                    // The record of the group whose anchor the formula before it is.
                    if (last_formula && last_formula->group >= 0 && r.parts.size() == 1) {
                        auto& group = formulas.groups[static_cast<std::size_t>(last_formula->group)];
                        if (group.file.anchor == last_formula_at) {
                            group.file.record = RawRecord{r.type, std::string(d)};
                            if (r.type != rt::kShrFmla && !(group.area = group_area(d))) group.whole = false;
                        }
                    }
                    break;
                case rt::kRow:
                    // Outline level, collapsed, hidden, custom height or a
                    // row format: anything but a plain row.
                    if (d.size() >= 16 && (le32(d, 12) & 0xF7) != 0)
                        state->rows[le16(d, 0)] = std::string(d.substr(0, 16));
                    break;
                case rt::kWindow2:
                    if (d.size() >= 10) state->window2 = std::string(d);
                    break;
                case rt::kPane:
                case rt::kScl:
                case rt::kSelection: state->view.push_back({r.type, std::string(d)}); break;
                case rt::kMsoDrawing:
                case rt::kObj:
                case rt::kTxo:
                case rt::kNote: keep_parts(state->drawing, r); break;
                case rt::kMergedCells:
                case rt::kHLink:
                case rt::kHLinkTooltip:
                case rt::kSheetExt: keep_parts(state->after_view, r); break;
                default:
                    if (is_sheet_setting(r.type)) state->columns.push_back({r.type, std::string(d)});
                    break;
            }
        }
        // A group without its record goes back as values; an array's or a
        // table's range as read.
        for (auto& group : formulas.groups)
            if (group.file.record.type == 0) group.whole = false;
        formulas.take_area_digests(sheet);
        sheet.format_state = std::move(state);
    }

    // The sheets an EXTERNSHEET entry points at, for a name's reference.
    KeptXti resolve(const Xti& x) const {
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
        if (x.first < 0 || x.last < x.first || static_cast<std::size_t>(x.last) >= sheets_.size()) return k;
        k.kind = KeptXti::Kind::Sheets;
        k.first = sheets_[static_cast<std::size_t>(x.first)].exact_name.utf8();
        k.last = sheets_[static_cast<std::size_t>(x.last)].exact_name.utf8();
        return k;
    }

    void read_names() {
        for (const Xti& x : xtis_) state_->xtis.push_back(resolve(x));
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
                const ExactText name = exact_text(raw_name);
                k.name = name.view;
                exact = !name.exact;
            }
            if (itab != 0) {
                if (itab > sheets_.size()) fail("имя \"" + k.name + "\" принадлежит несуществующему листу");
                k.local_sheet = sheets_[itab - 1].exact_name.utf8();
            }
            // A name beyond Windows-1251 keeps its own spelling: it stays out
            // of the model, where it would merge with a name that looks alike.
            const std::string spelling = exact ? std::string() : exact_text(raw_name).utf8();
            k.key = name_key(k.local_sheet, k.name, exact ? nullptr : &spelling);
            state_->name_keys.push_back(k.key);
            for (auto p : r.parts) k.data.append(p);
            if (exact && !(flags & lbl::kBuiltin) && itab == 0 && !k.name.empty()) {
                if (auto range = single_range(rgce)) {
                    book_.set_name(Name{k.name, *range, {}});
                    continue;
                }
                k.in_model = true;
                k.formula = describe(rgce);
                book_.set_name(Name{k.name, std::nullopt, k.formula});
            }
            state_->kept_names.push_back(std::move(k));
        }
    }

    // A formula that is one 3-D reference (tRef3d or tArea3d): its reference
    // list entry, its cells and whether every one of them is anchored ($A$1,
    // not relative). False for any other formula, or cells beyond the
    // columns of an .xls sheet.
    static bool ref3d(std::string_view rgce, std::uint16_t& ixti, wb::Range& range, bool& anchored) {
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

    // The range of a formula that is one 3-D reference to one sheet.
    std::optional<wb::Range> single_range(std::string_view rgce) const {
        std::uint16_t ixti = 0;
        wb::Range range;
        bool anchored = false;
        if (!ref3d(rgce, ixti, range, anchored) || !anchored || ixti >= state_->xtis.size()) return std::nullopt;
        const KeptXti& x = state_->xtis[ixti];
        if (x.kind != KeptXti::Kind::Sheets || x.first != x.last) return std::nullopt;
        // The stages name sheets in Windows-1251: a sheet beyond it, or one
        // that looks like another there, leaves the name a formula of its own.
        const ExactText sheet = ExactText::from_utf8(x.first);
        if (sheet.exact || !book_.find_sheet(sheet.view)) return std::nullopt;  // beyond Windows-1251, or no worksheet
        if (std::count_if(sheets_.begin(), sheets_.end(),
                          [&](const SheetEntry& e) { return cp1251::upper(e.name) == cp1251::upper(sheet.view); }) != 1)
            return std::nullopt;
        range.sheet = sheet.view;
        if (range.last_row < range.first_row || range.last_col < range.first_col) return std::nullopt;
        return range;
    }

    // A short text for a name the model keeps only as a formula.
    std::string describe(std::string_view rgce) const {
        if (rgce.empty()) return "#REF!";
        std::uint16_t ixti = 0;
        wb::Range range;
        bool anchored = false;
        if (ref3d(rgce, ixti, range, anchored)) {
            if (ixti >= state_->xtis.size() || state_->xtis[ixti].kind != KeptXti::Kind::Sheets) return "#REF!";
            const KeptXti& x = state_->xtis[ixti];
            range.sheet = cp1251::from_utf8(x.first == x.last ? x.first : x.first + ":" + x.last);
            return a1_reference(range);
        }
        if (ptg::base(static_cast<unsigned char>(rgce[0])) == ptg::kInt && rgce.size() == 3)
            return std::to_string(le16(rgce, 1));
        return "#FORMULA";
    }

    Book& book_;
    std::string_view s_;
    RecordStream stream_;
    CellBudget budget_;
    BookState* state_ = nullptr;
    std::size_t globals_end_ = 0;
    std::vector<SheetEntry> sheets_;
    std::vector<int> supbook_external_;  // per SUPBOOK: its external_books entry, -1 for the workbook's own
    std::vector<Xti> xtis_;
    std::vector<Record> names_;
    std::vector<Cell> sst_;  // the shared strings as cells of style 0
};

}  // namespace

void read_workbook(Book& book, std::string_view stream) { WorkbookReader(book, stream).run(); }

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
                    size = 2 + static_cast<std::size_t>(static_cast<unsigned char>(rgce[i + 1])) *
                                   ((static_cast<unsigned char>(rgce[i + 2]) & 1) ? 2 : 1);
                    break;
                case ptg::kAttr: {
                    if (i + 4 > rgce.size()) return false;
                    size = 3;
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
