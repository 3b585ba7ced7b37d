// The cell records that BIFF5 and BIFF8 share (RK, MULRK, MULBLANK, NUMBER,
// BLANK, FORMULA's cached result) and the nesting of a sheet's substream, read
// alike by both readers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "spreadsheet/book.h"
#include "spreadsheet/xls/le_bytes.h"
#include "spreadsheet/xls/records.h"

namespace ogl::sheet::xls {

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
            if (d.size() >= 4 && (le16(d, 2) == bof::kGlobals || le16(d, 2) == bof::kWorksheet)) return Step::End;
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

// What read_single_cell made of a record.
enum class SingleCell { Other, Read, Short, NoString };

// One cell of a record holding a single cell in one layout in every BIFF
// version: RK, NUMBER, BLANK, and LABELSST (BIFF8, its text from `strings`).
// put(row, col, cell), 0-based. Other for any other record, Short when the
// record is shorter than its cell, NoString when LABELSST names a string
// beyond the table (nothing is put then).
template <class Put>
SingleCell read_single_cell(std::uint16_t type, std::string_view d, const std::vector<Cell>& strings, Put&& put) {
    switch (type) {
        case rt::kLabelSst: {
            if (d.size() < 10) return SingleCell::Short;
            const std::uint32_t isst = le32(d, 6);
            if (isst >= strings.size()) return SingleCell::NoString;
            Cell cell = strings[isst];
            cell.style = le16(d, 4);
            put(le16(d, 0), le16(d, 2), std::move(cell));
            return SingleCell::Read;
        }
        case rt::kRk:
            if (d.size() < 10) return SingleCell::Short;
            put(le16(d, 0), le16(d, 2), Cell::number(rk_value(le32(d, 6)), le16(d, 4)));
            return SingleCell::Read;
        case rt::kNumber: {
            if (d.size() < 14) return SingleCell::Short;
            double v;
            std::memcpy(&v, d.data() + 6, 8);
            put(le16(d, 0), le16(d, 2), Cell::number(v, le16(d, 4)));
            return SingleCell::Read;
        }
        case rt::kBlank:
            if (d.size() < 6) return SingleCell::Short;
            put(le16(d, 0), le16(d, 2), Cell{{}, le16(d, 4)});
            return SingleCell::Read;
        default: return SingleCell::Other;
    }
}

}  // namespace ogl::sheet::xls
