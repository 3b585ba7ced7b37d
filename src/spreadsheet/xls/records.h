// The named pieces of BIFF records, one list for every reader and writer of
// .xls (BIFF5 and BIFF8): record types, the fields of BOF, the start records
// of the older Excel formats, formula tokens and the layout of NAME records.
#pragma once

#include <cstddef>
#include <cstdint>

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

// The BOF record: `0:2` the BIFF version, `2:2` the kind of substream.
namespace bof {
constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kBiff5 = 0x0500;  // BIFF7 (Excel 95) says the same
constexpr std::uint16_t kGlobals = 0x0005;
constexpr std::uint16_t kWorksheet = 0x0010;
}  // namespace bof

// Whether a record type is the BOF of Excel 2.0, 3.0 or 4.0 (a bare record
// stream, before the compound files of Excel 5.0).
constexpr bool is_old_excel_bof(std::uint16_t type) { return type == 0x0009 || type == 0x0209 || type == 0x0409; }

// Formula tokens (Ptg), by their base id: reference tokens carry their class
// (reference, value, array) in bits 5 and 6, which base() takes away.
namespace ptg {
constexpr unsigned char kExp = 0x01;            // a cell of a shared or array formula: its anchor
constexpr unsigned char kTbl = 0x02;            // a cell of a data table: its anchor
constexpr unsigned char kFirstOperator = 0x03;  // + - * / ^ & < <= = >= > <> and the rest,
constexpr unsigned char kLastOperator = 0x16;   // no operand
constexpr unsigned char kStr = 0x17;
constexpr unsigned char kAttr = 0x19;
constexpr unsigned char kErr = 0x1C;
constexpr unsigned char kBool = 0x1D;
constexpr unsigned char kInt = 0x1E;
constexpr unsigned char kNum = 0x1F;
constexpr unsigned char kArray = 0x20;
constexpr unsigned char kFunc = 0x21;
constexpr unsigned char kFuncVar = 0x22;
constexpr unsigned char kName = 0x23;
constexpr unsigned char kRef = 0x24;
constexpr unsigned char kArea = 0x25;
constexpr unsigned char kMemArea = 0x26;
constexpr unsigned char kMemErr = 0x27;
constexpr unsigned char kMemNoMem = 0x28;
constexpr unsigned char kMemFunc = 0x29;
constexpr unsigned char kRefErr = 0x2A;
constexpr unsigned char kAreaErr = 0x2B;
constexpr unsigned char kRefN = 0x2C;
constexpr unsigned char kAreaN = 0x2D;
constexpr unsigned char kNameX = 0x39;  // a name through a reference entry (EXTERNSHEET)
constexpr unsigned char kRef3d = 0x3A;
constexpr unsigned char kArea3d = 0x3B;
constexpr unsigned char kRefErr3d = 0x3C;
constexpr unsigned char kAreaErr3d = 0x3D;

// The token's id without its class bits.
constexpr unsigned char base(unsigned char id) {
    return id < 0x20 ? id : static_cast<unsigned char>((id & 0x1F) | 0x20);
}
}  // namespace ptg

// Offsets of the NAME (Lbl) record's fields.
namespace lbl {
constexpr std::size_t kFlags = 0;           // u16
constexpr std::size_t kNameLength = 3;      // u8, in characters
constexpr std::size_t kFormulaSize = 4;     // u16, bytes of the formula
constexpr std::size_t kExternSheet = 6;     // u16, BIFF5: the name's reference entry (0 for its own workbook)
constexpr std::size_t kSheet = 8;           // u16: 0 for the workbook, k for a name local to sheet k (1-based)
constexpr std::size_t kText = 14;           // the name: BIFF8 a flags byte then the characters; BIFF5 bytes
constexpr std::uint16_t kBuiltin = 0x0020;  // flag: a built-in name, one character of code
}  // namespace lbl

// Offsets in FORMULA records and the records of formula groups after them.
namespace fmla {
constexpr std::size_t kFlags = 14;         // u16 of FORMULA
constexpr std::uint16_t kRecalc = 0x0001;  // flag: calculate on opening
constexpr std::size_t kSize = 20;          // u16 of FORMULA: bytes of its tokens
constexpr std::size_t kTokens = 22;        // where FORMULA's tokens begin
constexpr std::size_t kSharedTokens = 10;  // in SHRFMLA, after their u16 size at 8
constexpr std::size_t kArrayTokens = 14;   // in ARRAY, after their u16 size at 12
}  // namespace fmla

// The cell and area of a 3-D reference token after its id (BIFF8): the
// reference entry, then the rows and the columns, whose two top bits mark a
// relative row or column.
namespace ref3d {
constexpr std::size_t kRefSize = 7;    // id, entry, row, column
constexpr std::size_t kAreaSize = 11;  // id, entry, first and last row, first and last column
constexpr std::uint16_t kColumn = 0x3FFF;
constexpr std::uint16_t kRelative = 0xC000;
}  // namespace ref3d

}  // namespace ogl::sheet::xls
