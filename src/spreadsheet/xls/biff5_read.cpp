// Reading Excel 5.0/95 workbooks (BIFF5/BIFF7): the globals (code page,
// window, sheets, reference list, defined names), then each worksheet's
// cells. Texts are 8-bit in the code page of the CODEPAGE record and are
// converted through ICU; every length is checked before use.
#include "spreadsheet/xls/biff5.h"

#include <unicode/ucnv.h>

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "spreadsheet/cell_budget.h"
#include "spreadsheet/xls/biff.h"
#include "spreadsheet/xls/cell_records.h"
#include "spreadsheet/xls/record_reader.h"

namespace ogl::sheet::xls {

namespace {

constexpr const char* kDamaged = "повреждённый или неподдерживаемый файл .xls (Excel 5.0/95): ";

[[noreturn]] void fail(const std::string& why) { throw SheetError(kDamaged + why); }

// The ICU converter of an Excel code page number.
class CodePage {
public:
    explicit CodePage(unsigned number = 1252) { open(number); }
    ~CodePage() { close(); }
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    void open(unsigned number) {
        close();
        // ICU knows the Windows code pages, the Macintosh ones included, as
        // "windows-N"; a few only under another name.
        for (const std::string& name : icu_names(number)) {
            UErrorCode status = U_ZERO_ERROR;
            conv_ = ucnv_open(name.c_str(), &status);
            if (U_SUCCESS(status) && conv_) return;
            conv_ = nullptr;
        }
        // A code page ICU does not know: read the texts as Western, the
        // code page Excel assumes when there is no CODEPAGE record.
        UErrorCode status = U_ZERO_ERROR;
        conv_ = ucnv_open("windows-1252", &status);
        if (U_FAILURE(status)) conv_ = nullptr;
    }

    std::u16string decode(std::string_view bytes) const {
        std::u16string out;
        if (bytes.empty()) return out;
        if (!conv_) {
            for (char c : bytes) out.push_back(static_cast<unsigned char>(c));
            return out;
        }
        out.resize(bytes.size() * 2 + 2);
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(conv_, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                        static_cast<int32_t>(bytes.size()), &status);
        if (U_FAILURE(status)) fail("текст не читается в кодировке книги");
        out.resize(static_cast<std::size_t>(n));
        return out;
    }

private:
    static std::vector<std::string> icu_names(unsigned number) {
        switch (number) {
            case 367: return {"US-ASCII"};
            case 1200: return {"UTF-16LE"};
            case 32768: return {"macintosh"};
            case 32769: return {"windows-1252"};
            default: return {"windows-" + std::to_string(number), "cp" + std::to_string(number)};
        }
    }
    void close() {
        if (conv_) ucnv_close(conv_);
        conv_ = nullptr;
    }
    UConverter* conv_ = nullptr;
};

// A BIFF8 string: its count (8 or 16 bits), the flags byte of UTF-16, the characters.
std::string biff8_string(const std::u16string& s, bool short_count) {
    std::string b;
    if (short_count)
        b.push_back(static_cast<char>(s.size()));
    else
        put16(b, static_cast<unsigned>(s.size()));
    b.push_back('\x01');
    for (char16_t c : s) put16(b, c);
    return b;
}

// A BIFF5 cell format (16 bytes) in BIFF8's layout (20 bytes): the same
// font, number format, type and alignment, the borders and fill regrouped.
std::string biff8_xf(std::string_view d) {
    std::string o(d.substr(0, 6));
    o.push_back(static_cast<char>(d[6] & 0x7F));  // horizontal, wrap, vertical
    static const unsigned char kRotation[4] = {0, 255, 90, 180};
    o.push_back(static_cast<char>(kRotation[d[7] & 3]));
    o.push_back('\0');
    o.push_back(static_cast<char>(d[7] & 0xFC));  // which attributes the format sets
    const std::uint32_t a = le32(d, 8), b = le32(d, 12);
    const std::uint32_t fg = a & 0x7F, bg = (a >> 7) & 0x7F, fill = (a >> 16) & 0x3F;
    const std::uint32_t bottom_style = (a >> 22) & 7, bottom_colour = (a >> 25) & 0x7F;
    const std::uint32_t top_style = b & 7, left_style = (b >> 3) & 7, right_style = (b >> 6) & 7;
    const std::uint32_t top_colour = (b >> 9) & 0x7F, left_colour = (b >> 16) & 0x7F, right_colour = (b >> 23) & 0x7F;
    put32(o,
          left_style | right_style << 4 | top_style << 8 | bottom_style << 12 | left_colour << 16 | right_colour << 23);
    put32(o, top_colour | bottom_colour << 7 | fill << 26);
    put16(o, fg | bg << 7);
    return o;
}

// One record with the data of its CONTINUE records appended (BIFF5 strings
// carry no flags byte, so the parts simply join).
struct Joined {
    std::uint16_t type = 0;
    std::string data;
    std::size_t next = 0;
};

// Sheet records kept for the saved copy; the same bytes in BIFF5 and BIFF8.
bool is_column_setting(std::uint16_t type) {
    return type == rt::kDefColWidth || type == rt::kColInfo || type == rt::kStandardWidth ||
           type == rt::kDefaultRowHeight;
}

struct SheetEntry {
    std::uint32_t offset = 0;
    std::uint8_t visibility = 0;
    std::uint8_t type = 0;
    ExactText name;  // the stages' view in .view
};

class Biff5Reader {
public:
    Biff5Reader(Book& book, std::string_view s) : book_(book), s_(s), stream_(s, kDamaged) {}

    void run() {
        state_ = std::make_shared<BookState>();
        read_globals();
        for (const SheetEntry& e : sheets_) {
            if (e.type != 0) continue;  // charts, macro sheets and modules hold no cells
            if (e.offset < globals_end_ || e.offset + 8 > s_.size() || le16(s_, e.offset) != rt::kBof)
                fail("лист \"" + e.name.view + "\" не найден в потоке книги");
            read_sheet(e);
        }
        read_names();
        book_.format_state = std::move(state_);
    }

private:
    Joined read_record(std::size_t pos) const {
        stream_.read(pos, raw_);
        return Joined{raw_.type, raw_.joined(), raw_.next};
    }

    void need(const Joined& r, std::size_t n) const {
        if (r.data.size() < n) stream_.short_record(r.type);
    }

    // An 8-bit text of `n` bytes at `off` of the record.
    std::u16string bytes_text(const Joined& r, std::size_t off, std::size_t n) const {
        need(r, off + n);
        return code_page_.decode(std::string_view(r.data).substr(off, n));
    }

    void read_globals() {
        Joined r = read_record(0);
        need(r, 4);
        if (r.type != rt::kBof || le16(r.data, 0) != bof::kBiff5 || le16(r.data, 2) != bof::kGlobals)
            fail("поток не начинается с заголовка книги Excel 5.0/95");
        std::size_t pos = r.next;
        while (true) {
            if (pos + 4 > s_.size()) fail("в общей части книги нет записи EOF");
            r = read_record(pos);
            pos = r.next;
            switch (r.type) {
                case rt::kEof: globals_end_ = pos; return;
                case rt::kBof: fail("в общей части книги нет записи EOF");
                case rt::kFilePass: fail("книга зашифрована (защищена паролем); сохраните её без пароля");
                case rt::kCodePage:
                    need(r, 2);
                    code_page_.open(le16(r.data, 0));
                    break;
                case rt::kWindow1:
                    if (r.data.size() >= 18 && state_->window1.empty()) state_->window1 = r.data.substr(0, 18);
                    break;
                case rt::kBoundSheet: {
                    need(r, 7);
                    SheetEntry e;
                    e.offset = le32(r.data, 0);
                    e.visibility = static_cast<std::uint8_t>(r.data[4] & 3);
                    e.type = static_cast<std::uint8_t>(r.data[5]);
                    e.name = ExactText::from_utf16(bytes_text(r, 7, static_cast<unsigned char>(r.data[6])));
                    sheets_.push_back(std::move(e));
                    break;
                }
                case rt::kName: names_.push_back(std::move(r)); break;
                case rt::kDateMode:
                case rt::kPalette: state_->formatting.push_back({r.type, r.data}); break;
                case rt::kFont: {
                    need(r, 15);
                    const std::u16string name = bytes_text(r, 15, static_cast<unsigned char>(r.data[14]));
                    state_->formatting.push_back({r.type, r.data.substr(0, 14) + biff8_string(name, true)});
                    break;
                }
                case rt::kFormat: {
                    need(r, 3);
                    const std::u16string code = bytes_text(r, 3, static_cast<unsigned char>(r.data[2]));
                    state_->formatting.push_back({r.type, r.data.substr(0, 2) + biff8_string(code, false)});
                    break;
                }
                case rt::kXf:
                    need(r, 16);
                    state_->formatting.push_back({r.type, biff8_xf(r.data)});
                    break;
                case rt::kStyle: {
                    need(r, 4);
                    // A built-in style is the same in BIFF8; a user's one names itself.
                    std::string d = r.data.substr(0, 4);
                    if (!(le16(r.data, 0) & 0x8000))
                        d = r.data.substr(0, 2) +
                            biff8_string(bytes_text(r, 3, static_cast<unsigned char>(r.data[2])), false);
                    state_->formatting.push_back({r.type, std::move(d)});
                    break;
                }
                default: break;
            }
        }
    }

    void read_sheet(const SheetEntry& e) {
        Joined r = read_record(e.offset);
        need(r, 4);
        if (le16(r.data, 2) != bof::kWorksheet) return;  // a chart or macro sheet in a worksheet's place
        const std::string& name = e.name.view;
        Sheet* added = nullptr;
        try {
            added = &book_.add_sheet(e.name);
        } catch (const SheetError&) {
            fail("два листа с именем \"" + name + "\"");
        }
        Sheet& sheet = *added;
        auto state = std::make_shared<SheetState>();
        state->visibility = e.visibility;
        std::size_t pos = r.next;
        SheetNesting nesting;
        bool pending = false;  // a FORMULA whose text comes in the STRING record next
        unsigned pending_row = 0, pending_col = 0;
        std::uint32_t pending_xf = 0;
        auto put = [&](unsigned row, unsigned col, Cell&& cell) {
            if (col >= kMaxCols) fail("лист \"" + name + "\": ячейка за " + std::to_string(kMaxCols) + "-м столбцом");
            budget_.take(sheet, static_cast<int>(row) + 1, static_cast<int>(col) + 1, cell);
            sheet.set_cell(static_cast<int>(row) + 1, static_cast<int>(col) + 1, std::move(cell));
        };
        while (true) {
            if (pos + 4 > s_.size()) fail("у листа \"" + name + "\" нет записи EOF");
            r = read_record(pos);
            pos = r.next;
            const std::string_view d = r.data;
            const SheetNesting::Step step = nesting.step(r.type, d);
            if (step == SheetNesting::Step::End) break;
            if (step == SheetNesting::Step::Skip) continue;
            switch (r.type) {
                case rt::kLabel:
                case rt::kRString:
                    need(r, 8);
                    put(le16(d, 0), le16(d, 2), Cell::text(bytes_text(r, 8, le16(d, 6)), le16(d, 4)));
                    break;
                case rt::kNumber:
                case rt::kRk:
                case rt::kBlank:
                    if (read_single_cell(r.type, d, {}, put) == SingleCell::Short) stream_.short_record(r.type);
                    break;
                case rt::kMulRk:
                case rt::kMulBlank:
                    if (const char* fault = read_multiple_cells(r.type, d, put))
                        fail("лист \"" + name + "\": " + fault);
                    break;
                case rt::kBoolErr: {
                    need(r, 8);
                    const unsigned char v = static_cast<unsigned char>(d[6]);
                    put(le16(d, 0), le16(d, 2), d[7] ? Cell::error(v, le16(d, 4)) : Cell::boolean(v != 0, le16(d, 4)));
                    break;
                }
                case rt::kFormula:
                case rt::kFormulaOld:
                    // The result only: the saved copy keeps the values.
                    need(r, 14);
                    pending_row = le16(d, 0);
                    pending_col = le16(d, 2);
                    pending_xf = le16(d, 4);
                    put(pending_row, pending_col, formula_result(d.substr(6, 8), pending_xf, pending));
                    break;
                case rt::kString:
                    if (pending) {
                        need(r, 2);
                        put(pending_row, pending_col, Cell::text(bytes_text(r, 2, le16(d, 0)), pending_xf));
                        pending = false;
                    }
                    break;
                case rt::kRow:
                    // A row with a height, visibility, outline level or format of its own.
                    if (d.size() >= 16 && (le32(d, 12) & 0xF7) != 0)
                        state->rows[le16(d, 0)] = std::string(d.substr(0, 16));
                    break;
                case rt::kWindow2:
                    // BIFF8 adds the zoom fields after the ten bytes of BIFF5.
                    if (d.size() >= 10) {
                        state->window2 = std::string(d.substr(0, 10)) + std::string(8, '\0');
                        state->window2[6] = 0x40;
                        state->window2[7] = state->window2[8] = state->window2[9] = 0;
                    }
                    break;
                default:
                    if (is_column_setting(r.type)) state->columns.push_back({r.type, std::string(d)});
                    break;
            }
        }
        sheet.format_state = std::move(state);
    }

    // The sheet of a 3-D reference's sheet index, when it is one sheet of
    // this workbook and the stages can name it (its name fits Windows-1251).
    const std::string* own_sheet(std::int16_t ixals, std::int16_t first, std::int16_t last) const {
        if (ixals > 0 || first != last || first < 0 || static_cast<std::size_t>(first) >= sheets_.size())
            return nullptr;
        const ExactText& name = sheets_[static_cast<std::size_t>(first)].name;
        return name.exact ? nullptr : &name.view;
    }

    // The range of a name formula that is one 3-D reference to one sheet:
    // tRef3d (17 bytes after the token) or tArea3d (20 bytes).
    std::optional<wb::Range> single_range(std::string_view rgce) const {
        if (rgce.empty()) return std::nullopt;
        const unsigned char id = static_cast<unsigned char>(rgce[0]);
        const unsigned char base = ptg::base(id);
        if (id < 0x20 || !((base == ptg::kRef3d && rgce.size() == 18) || (base == ptg::kArea3d && rgce.size() == 21)))
            return std::nullopt;
        const auto ixals = static_cast<std::int16_t>(le16(rgce, 1));
        const auto first = static_cast<std::int16_t>(le16(rgce, 11));
        const auto last = static_cast<std::int16_t>(le16(rgce, 13));
        const std::string* sheet = own_sheet(ixals, first, last);
        if (!sheet) return std::nullopt;
        wb::Range range;
        range.sheet = *sheet;
        // Rows carry the relative flags in their two top bits.
        if (base == ptg::kRef3d) {
            range.first_row = range.last_row = (le16(rgce, 15) & 0x3FFF) + 1;
            range.first_col = range.last_col = static_cast<unsigned char>(rgce[17]) + 1;
        } else {
            range.first_row = (le16(rgce, 15) & 0x3FFF) + 1;
            range.last_row = (le16(rgce, 17) & 0x3FFF) + 1;
            range.first_col = static_cast<unsigned char>(rgce[19]) + 1;
            range.last_col = static_cast<unsigned char>(rgce[20]) + 1;
        }
        if (range.last_row < range.first_row || range.last_col < range.first_col) return std::nullopt;
        return range;
    }

    // Workbook-level names of one range go into the model. Sheet-local and
    // built-in names (print areas and the like), formulas and names beyond
    // Windows-1251 are not kept: their BIFF5 tokens have no place in the BIFF8
    // copy a save writes, and the model holds names in the stages' spelling.
    void read_names() {
        for (const Joined& r : names_) {
            need(r, lbl::kText);
            const std::uint16_t flags = le16(r.data, lbl::kFlags);
            const std::size_t cch = static_cast<unsigned char>(r.data[lbl::kNameLength]);
            const std::size_t cce = le16(r.data, lbl::kFormulaSize);
            const std::uint16_t ixals = le16(r.data, lbl::kExternSheet);
            const std::uint16_t itab = le16(r.data, lbl::kSheet);
            need(r, lbl::kText + cch + cce);
            if ((flags & lbl::kBuiltin) || itab != 0 || ixals != 0 || cch == 0) continue;
            const ExactText name = ExactText::from_utf16(bytes_text(r, lbl::kText, cch));
            if (name.exact) continue;
            if (auto range = single_range(std::string_view(r.data).substr(lbl::kText + cch, cce)))
                book_.set_name(Name{name.view, *range, {}});
        }
    }

    Book& book_;
    std::string_view s_;
    RecordStream stream_;
    CellBudget budget_;
    mutable xls::Record raw_;  // the parts of the record being read, reused
    std::shared_ptr<BookState> state_;
    CodePage code_page_;
    std::size_t globals_end_ = 0;
    std::vector<SheetEntry> sheets_;
    std::vector<Joined> names_;
};

}  // namespace

bool is_biff5_stream(std::string_view stream) {
    return stream.size() >= 8 && le16(stream, 0) == rt::kBof && le16(stream, 4) == bof::kBiff5;
}

void read_biff5_workbook(Book& book, std::string_view stream) { Biff5Reader(book, stream).run(); }

}  // namespace ogl::sheet::xls
