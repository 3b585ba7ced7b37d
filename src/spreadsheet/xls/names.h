// Defined names and the references they go through: NAME, the SUPBOOK of
// the workbook itself, EXTERNSHEET (the reference list), and the SUPBOOK,
// EXTERNNAME, XCT and CRN records of other workbooks and add-ins. Reading
// puts the names into the model and BookState; writing plans the NAME
// records and the reference list, renumbers the name tokens of kept
// formulas and writes them all into the globals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "spreadsheet/xls/biff.h"
#include "spreadsheet/xls/record_reader.h"

namespace ogl::sheet::xls {

// A sheet as the globals list it (BOUNDSHEET).
struct SheetEntry {
    std::uint32_t offset = 0;
    std::uint8_t visibility = 0;
    std::uint8_t type = 0;
    std::string name;  // Windows-1251, for messages
    ExactText exact_name;
};

// Gathers the globals' records of names and references while they are read,
// and reads the names once the worksheets are in the book.
class NameReader {
public:
    NameReader(BookState& state, const RecordStream& stream) : state_(state), stream_(stream) {}

    // Takes a record of the globals if it is one of names or references.
    bool take(const Record& r);
    // The reference list and the names, into the book and its state; the
    // book already holds the worksheets of `sheets`. Throws SheetError.
    void read(Book& book, const std::vector<SheetEntry>& sheets);

private:
    struct Xti {
        std::uint16_t supbook = 0;
        std::int16_t first = 0;
        std::int16_t last = 0;
    };
    KeptXti resolve(const Xti& x, const std::vector<SheetEntry>& sheets) const;
    std::optional<wb::Range> single_range(const Book& book, const std::vector<SheetEntry>& sheets,
                                          std::string_view rgce) const;
    std::string describe(std::string_view rgce) const;

    BookState& state_;
    const RecordStream& stream_;
    std::vector<int> supbook_external_;  // per SUPBOOK: its external_books entry, -1 for the workbook's own
    std::vector<Xti> xtis_;
    std::vector<Record> names_;
};

// A sheet of the file being written: a worksheet of the book, or a kept
// chart or macro sheet.
struct SheetSlot {
    const Sheet* sheet;
    const BookState::OtherSheet* other;
};

// The NAME records of a book being written and the reference list they and
// the kept formulas use.
class NameWriter {
public:
    NameWriter(const Book& book, const BookState* state, const std::vector<SheetSlot>& slots)
        : book_(book), state_(state), slots_(slots) {}

    // Plans the names and the reference list. Throws SheetError for a name
    // .xls cannot hold.
    void plan();
    // Points the name tokens of a kept formula (rgce at `start`, `cce` bytes
    // of `d`) at the names' new places; false when a name is gone or a token
    // is not known.
    bool renumber(std::string& d, std::size_t start, std::size_t cce) const;
    // Appends SUPBOOK, the other workbooks' records, EXTERNSHEET and the
    // NAME records to the globals `g`: nothing when there are no names and
    // no kept formula (`formulas_kept`) may use the reference list.
    void write(std::string& g, bool formulas_kept) const;

private:
    // One NAME record to write.
    struct NameOut {
        std::string key;  // its identity (name_key), as in BookState::name_keys
        std::string data;
        bool raw = false;
    };
    struct Xti {
        std::uint16_t supbook;
        std::int16_t first;
        std::int16_t last;
    };
    int sheet_index(const std::string& utf8) const;
    int sheet_index_view(const std::string& name) const;
    std::uint16_t xti_for(int sheet);
    std::string range_name(const std::string& name, const wb::Range& r);

    const Book& book_;
    const BookState* state_;
    const std::vector<SheetSlot>& slots_;
    std::vector<Xti> xtis_;
    std::vector<NameOut> names_;
    std::map<std::string, std::uint16_t> name_index_;  // NAME key -> its 1-based place
};

}  // namespace ogl::sheet::xls
