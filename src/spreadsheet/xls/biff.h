// BIFF8 records of the "Workbook" stream: record ids, the reader's cursor
// over a record and its CONTINUE records, and what a workbook and a sheet
// keep of the file so that saving writes their formatting back.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/book.h"
#include "spreadsheet/xls/le_bytes.h"

namespace ogl::sheet::xls {

namespace rt {
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kPalette = 0x0092;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSupBook = 0x01AE;
constexpr std::uint16_t kExternSheet = 0x0017;
constexpr std::uint16_t kExternName = 0x0023;
constexpr std::uint16_t kXct = 0x0059;
constexpr std::uint16_t kCrn = 0x005A;
constexpr std::uint16_t kName = 0x0018;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kRow = 0x0208;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kRString = 0x00D6;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kBlank = 0x0201;
constexpr std::uint16_t kMulBlank = 0x00BE;
constexpr std::uint16_t kFormula = 0x0006;
constexpr std::uint16_t kFormulaOld = 0x0406;  // BIFF4's id, read like kFormula
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kShrFmla = 0x04BC;
constexpr std::uint16_t kArray = 0x0221;
constexpr std::uint16_t kTable = 0x0236;
constexpr std::uint16_t kDefColWidth = 0x0055;
constexpr std::uint16_t kColInfo = 0x007D;
constexpr std::uint16_t kStandardWidth = 0x0099;
constexpr std::uint16_t kDefaultRowHeight = 0x0225;
constexpr std::uint16_t kFilterMode = 0x009B;
constexpr std::uint16_t kAutoFilterInfo = 0x009D;
constexpr std::uint16_t kAutoFilter = 0x009E;
constexpr std::uint16_t kWindow2 = 0x023E;
constexpr std::uint16_t kPane = 0x0041;
constexpr std::uint16_t kScl = 0x00A0;
constexpr std::uint16_t kSelection = 0x001D;
constexpr std::uint16_t kMergedCells = 0x00E5;
constexpr std::uint16_t kMsoDrawingGroup = 0x00EB;
constexpr std::uint16_t kMsoDrawing = 0x00EC;
constexpr std::uint16_t kObj = 0x005D;
constexpr std::uint16_t kTxo = 0x01B6;
constexpr std::uint16_t kNote = 0x001C;
constexpr std::uint16_t kHLink = 0x01B8;
constexpr std::uint16_t kHLinkTooltip = 0x0800;
constexpr std::uint16_t kSheetExt = 0x0862;
}  // namespace rt


// The number of an RK value (RK, MULRK in every BIFF version): a 30-bit
// integer or the top of a double, divided by 100 when bit 0 says so.
inline double rk_value(std::uint32_t rk) {
    double v;
    if (rk & 2) {
        v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 1) ? v / 100 : v;
}

// Where a record of a sheet's substream leaves its reader. Charts embedded
// in a sheet carry their own BOF..EOF, skipped whole; the BOF of another
// worksheet or of a workbook ends a sheet whose EOF is missing.
class SheetNesting {
public:
    enum class Step { Record, Skip, End };
    Step step(std::uint16_t type, std::string_view d) {
        if (type == rt::kBof) {
            if (d.size() >= 4 && (le16(d, 2) == 0x0005 || le16(d, 2) == 0x0010)) return Step::End;
            ++depth_;
            return Step::Skip;
        }
        if (type == rt::kEof) {
            if (depth_ == 0) return Step::End;
            --depth_;
            return Step::Skip;
        }
        return depth_ > 0 ? Step::Skip : Step::Record;
    }
    // Whether the records now belong to an embedded substream (a chart).
    bool inside() const { return depth_ > 0; }

private:
    int depth_ = 0;
};

// The cells of a MULRK or MULBLANK record (one layout in every BIFF version
// the engine reads): put(row, col, cell) for each, 0-based. Returns what is
// wrong with the record, or nullptr.
template <class Put>
const char* read_multiple_cells(std::uint16_t type, std::string_view d, Put&& put) {
    const std::size_t each = type == rt::kMulRk ? 6 : 2;
    if (d.size() < 6 + each || (d.size() - 6) % each != 0) return "искажённая запись нескольких ячеек";
    const std::size_t n = (d.size() - 6) / each;
    const unsigned row = le16(d, 0), first = le16(d, 2);
    if (le16(d, d.size() - 2) != first + n - 1)
        return "запись нескольких ячеек не сходится со своим последним столбцом";
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t off = 4 + i * each;
        const std::uint32_t xf = le16(d, off);
        put(row, static_cast<unsigned>(first + i),
            type == rt::kMulRk ? Cell::number(rk_value(le32(d, off + 2)), xf) : Cell{{}, xf});
    }
    return nullptr;
}

// The cell of a FORMULA record's cached result (its 8 bytes, one layout in
// every BIFF version the engine reads). A text result comes in the STRING
// record after it: then the cell is empty and `text_follows` is set.
inline Cell formula_result(std::string_view result, std::uint32_t xf, bool& text_follows) {
    text_follows = false;
    if (static_cast<unsigned char>(result[6]) != 0xFF || static_cast<unsigned char>(result[7]) != 0xFF) {
        double v;
        std::memcpy(&v, result.data(), 8);
        return Cell::number(v, xf);
    }
    const unsigned char v = static_cast<unsigned char>(result[2]);
    switch (static_cast<unsigned char>(result[0])) {
        case 0: text_follows = true; return Cell{{}, xf};
        case 1: return Cell::boolean(v != 0, xf);
        case 2: return Cell::error(v, xf);
        case 3: {
            // An empty text: the stages see an empty cell.
            Cell empty_text{{}, xf};
            empty_text.kind = Cell::Kind::Text;
            return empty_text;
        }
        default: return Cell{{}, xf};
    }
}

// Largest data of one record; longer data goes on in CONTINUE records.
constexpr std::size_t kMaxRecordData = 8224;

// One record as it lay in the file (a CONTINUE is a record of its own).
struct RawRecord {
    std::uint16_t type = 0;
    std::string data;
};

// A defined name the model does not hold as a range (a sheet-local or
// built-in name, or a formula), written back as it was read.
struct KeptName {
    std::string name;         // cp1251; for a built-in, its display name
    std::string local_sheet;  // the sheet of a sheet-local name, UTF-8; "" for the workbook
    std::string key;          // its BookState::name_keys entry
    std::string formula;      // the text the model shows (workbook-level names only)
    bool in_model = false;    // listed among the book's names
    std::string data;         // the NAME record's data, CONTINUE data appended
};

// What a reference list entry (XTI) pointed at: sheets by name, so that the
// references survive sheets being added.
struct KeptXti {
    enum class Kind { Sheets, Workbook, Deleted, External } kind = Kind::Deleted;
    std::string first;  // the sheets' own names, UTF-8
    std::string last;
    // An entry of another workbook or an add-in: its BookState::external_books
    // entry and the sheet indices as the file had them.
    std::size_t book = 0;
    std::int16_t first_index = 0;
    std::int16_t last_index = 0;
};

// The workbook-level state of an .xls file.
struct BookState : FormatState {
    std::string window1;                  // WINDOW1 data ("" when absent)
    std::vector<RawRecord> formatting;    // DATEMODE, FONT, FORMAT, XF, STYLE, PALETTE in file order
    std::vector<KeptName> kept_names;
    std::vector<KeptXti> xtis;            // the file's EXTERNSHEET entries
    // The references to other workbooks and add-ins: each SUPBOOK other than
    // the workbook's own with the EXTERNNAME, XCT and CRN records after it.
    std::vector<std::vector<RawRecord>> external_books;
    // The sheets that are no worksheets (charts, macro and dialog sheets),
    // written back whole in their places among the sheets.
    struct OtherSheet {
        std::size_t position = 0;     // among all the file's sheets
        std::uint8_t visibility = 0;  // as the sheet record had them
        std::uint8_t type = 0;
        std::string name;             // UTF-8
        std::vector<RawRecord> records;  // its substream, BOF to EOF
    };
    std::vector<OtherSheet> other_sheets;
    // The drawings' common part (MSODRAWINGGROUP), which the sheets' drawing
    // records point into.
    std::vector<RawRecord> drawing_group;
    // NAME records in file order: upper-cased "sheet!name" (UTF-8 sheet), or
    // "\x01sheet!name" in UTF-8 for a name beyond Windows-1251.
    std::vector<std::string> name_keys;
};

// A cell formula as the file had it, written back while the cell keeps the
// value it was read with.
struct KeptFormula {
    wb::Value value;          // the cell's value when read
    std::string data;         // the FORMULA record's data
    std::string string_data;  // the STRING record after it, for a text result
    // For a cell of a shared, array or table formula: the 0-based cell whose
    // FORMULA carries the group's record; -1 otherwise.
    int anchor_row = -1;
    int anchor_col = -1;
};

// The sheet-level state: column widths, page setup, window settings.
struct SheetState : FormatState {
    std::uint8_t visibility = 0;          // 0 visible, 1 hidden, 2 very hidden
    // The settings before the cells, in file order: calculation, sheet
    // options, page setup, DEFAULTROWHEIGHT, DEFCOLWIDTH, COLINFO,
    // STANDARDWIDTH and the autofilter (FILTERMODE, AUTOFILTERINFO, AUTOFILTER).
    std::vector<RawRecord> columns;
    std::string window2;                  // WINDOW2 data ("" when absent)
    // The drawing layer after the cells, in file order: shapes (MSODRAWING,
    // OBJ), their texts (TXO), comments (NOTE) and embedded charts (their
    // whole BOF..EOF substreams). Like the row records they stay where they
    // stand whatever the cells do.
    std::vector<RawRecord> drawing;
    std::vector<RawRecord> view;          // SCL, PANE, SELECTION after WINDOW2
    // After the view, in file order: merged cells, hyperlinks with their
    // tooltips, the tab colour. Like the row records they stay where they
    // stand whatever the cells do.
    std::vector<RawRecord> after_view;
    // The ROW records (16 bytes) of rows with a height, visibility, outline
    // level or format of their own, by 0-based row. A row keeps them where it
    // stands, whatever cells a sort or a clear moves there.
    std::map<int, std::string> rows;
    // Cell formulas by 0-based (row, column), and the records of shared,
    // array and table formulas by the 0-based cell whose FORMULA they follow.
    std::map<std::pair<int, int>, KeptFormula> formulas;
    std::map<std::pair<int, int>, RawRecord> formula_groups;
};

// Reads the "Workbook" stream into an empty book. Throws SheetError.
void read_workbook(Book& book, std::string_view stream);
// The "Workbook" stream of a book. Throws SheetError for what .xls cannot hold.
std::string write_workbook(const Book& book);

// Calls f(offset of the token's operand, ptg) for every token of a formula;
// returns false when a token is not known (then nothing can be said about
// the rest).
bool walk_tokens(std::string_view rgce, const std::function<void(std::size_t, unsigned char)>& f);

}  // namespace ogl::sheet::xls
