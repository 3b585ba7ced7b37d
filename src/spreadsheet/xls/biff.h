// What a workbook and a sheet keep of an .xls file so that saving writes
// their formatting back, and the BIFF8 reader and writer of the "Workbook"
// stream. The record types and tokens are named in records.h, the format's
// limits in limits.h; the names and references (names.h), the shared strings
// (sst.h) and the cell formulas (formula_records.h) are read and written by
// files of their own.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/book.h"
#include "spreadsheet/formulas.h"
#include "spreadsheet/kept.h"
#include "spreadsheet/xls/le_bytes.h"
#include "spreadsheet/xls/limits.h"
#include "spreadsheet/xls/record_reader.h"
#include "spreadsheet/xls/records.h"

namespace ogl::sheet::xls {

// A defined name the model does not hold as a range (a sheet-local or
// built-in name, or a formula), written back as it was read.
struct KeptName {
    std::string name;         // cp1251; for a built-in, its display name
    std::string local_sheet;  // the sheet of a sheet-local name, UTF-8; "" for the workbook
    std::string key;          // its identity (name_key), as in BookState::name_keys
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
    std::string window1;                // WINDOW1 data ("" when absent)
    std::vector<RawRecord> formatting;  // DATEMODE, FONT, FORMAT, XF, STYLE, PALETTE in file order
    std::vector<KeptName> kept_names;
    std::vector<KeptXti> xtis;  // the file's EXTERNSHEET entries
    // The references to other workbooks and add-ins: each SUPBOOK other than
    // the workbook's own with the EXTERNNAME, XCT and CRN records after it.
    std::vector<std::vector<RawRecord>> external_books;
    // The sheets that are no worksheets (charts, macro and dialog sheets),
    // written back whole in their places among the sheets.
    struct OtherSheet {
        std::size_t position = 0;     // among all the file's sheets
        std::uint8_t visibility = 0;  // as the sheet record had them
        std::uint8_t type = 0;
        std::string name;                // UTF-8
        std::vector<RawRecord> records;  // its substream, BOF to EOF
    };
    std::vector<OtherSheet> other_sheets;
    // The drawings' common part (MSODRAWINGGROUP), which the sheets' drawing
    // records point into.
    std::vector<RawRecord> drawing_group;
    // The identities (name_key) of the NAME records in file order.
    std::vector<std::string> name_keys;
};

// What a cell formula writes back of the file (formulas.h keeps it with
// its cell's origin and its group, and says whether it goes back).
struct FormulaRecords {
    std::string data;         // the FORMULA record's data
    std::string string_data;  // the STRING record after it, for a text result
};
// What a shared, array or table formula writes back besides its cells'
// FORMULA records: its own record, after the FORMULA of the cell its cells
// name as their anchor.
struct GroupRecord {
    CellAt anchor;
    RawRecord record;  // SHRFMLA, ARRAY or TABLE; type 0 while none was read
};
using SheetFormulas = KeptFormulas<FormulaRecords, GroupRecord>;

// The sheet-level state: column widths, page setup, window settings.
struct SheetState : FormatState {
    std::uint8_t visibility = 0;  // 0 visible, 1 hidden, 2 very hidden
    // The settings before the cells, in file order: calculation, sheet
    // options, page setup, DEFAULTROWHEIGHT, DEFCOLWIDTH, COLINFO,
    // STANDARDWIDTH and the autofilter (FILTERMODE, AUTOFILTERINFO, AUTOFILTER).
    std::vector<RawRecord> columns;
    std::string window2;  // WINDOW2 data ("" when absent)
    // The drawing layer after the cells, in file order: shapes (MSODRAWING,
    // OBJ), their texts (TXO), comments (NOTE) and embedded charts (their
    // whole BOF..EOF substreams). Like the row records they stay where they
    // stand whatever the cells do.
    std::vector<RawRecord> drawing;
    std::vector<RawRecord> view;  // SCL, PANE, SELECTION after WINDOW2
    // After the view, in file order: merged cells, hyperlinks with their
    // tooltips, the tab colour. Like the row records they stay where they
    // stand whatever the cells do.
    std::vector<RawRecord> after_view;
    // The ROW records (16 bytes) of rows with a height, visibility, outline
    // level or format of their own, by 0-based row. A row keeps them where it
    // stands, whatever cells a sort or a clear moves there.
    std::map<int, std::string> rows;
    // Cell formulas by their cells, and the groups some of them form.
    SheetFormulas formulas;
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
