// Reading the BIFF8 "Workbook" stream: the globals (sheets, shared strings,
// formatting, defined names), then each worksheet's cells and settings. The
// names and references are read in names_read.cpp, the shared strings in
// sst.cpp, the formulas in formula_records.cpp.
#include <memory>

#include "spreadsheet/cell_budget.h"
#include "spreadsheet/xls/biff.h"
#include "spreadsheet/xls/cell_records.h"
#include "spreadsheet/xls/formula_records.h"
#include "spreadsheet/xls/names.h"
#include "spreadsheet/xls/record_reader.h"
#include "spreadsheet/xls/sst.h"

namespace ogl::sheet::xls {

namespace {

constexpr const char* kDamaged = "файл .xls повреждён или не поддерживается: ";

[[noreturn]] void fail(const std::string& why) { throw SheetError(kDamaged + why); }

ExactText exact_text(const std::u16string& s) { return ExactText::from_utf16(s); }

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

class WorkbookReader {
public:
    WorkbookReader(Book& book, std::string_view s) : book_(book), s_(s), stream_(s, kDamaged) {}

    void run() {
        auto state = std::make_shared<BookState>();
        state_ = state.get();
        NameReader names(*state_, stream_);
        read_globals(names);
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
        names.read(book_, sheets_);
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

    void read_globals(NameReader& names) {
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
                case rt::kMsoDrawingGroup: keep_parts(state_->drawing_group, r); break;
                case rt::kSst:
                    if (have_sst) fail("две таблицы общих строк");
                    have_sst = true;
                    sst_ = read_sst(r, stream_);
                    break;
                default: names.take(r); break;
            }
        }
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
        FormulaReader formulas(state->formulas, budget_, sheet);
        auto put = [&](unsigned row, unsigned col, Cell&& cell) {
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
                    put(row, col, formula_result(result, xf, pending));
                    if (pending) {
                        pending_row = static_cast<int>(row);
                        pending_col = static_cast<int>(col);
                        pending_xf = xf;
                    }
                    formulas.formula(r, row, col);
                    break;
                }
                case rt::kString:
                    if (pending) {
                        put(static_cast<unsigned>(pending_row), static_cast<unsigned>(pending_col),
                            Cell::text(c.xl_string(), pending_xf));
                        pending = false;
                        formulas.text_result(r);
                    }
                    break;
                case rt::kShrFmla:
                case rt::kArray:
                case rt::kTable: formulas.group(r); break;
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
        formulas.finish();
        sheet.format_state = std::move(state);
    }

    Book& book_;
    std::string_view s_;
    RecordStream stream_;
    CellBudget budget_;
    BookState* state_ = nullptr;
    std::size_t globals_end_ = 0;
    std::vector<SheetEntry> sheets_;
    std::vector<Cell> sst_;  // the shared strings as cells of style 0
};

}  // namespace

void read_workbook(Book& book, std::string_view stream) { WorkbookReader(book, stream).run(); }

}  // namespace ogl::sheet::xls
