// The shared-string table (SST, with EXTSST after it on writing): the texts
// of the workbook's text cells, each cell pointing at its text by place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "spreadsheet/book.h"
#include "spreadsheet/xls/record_reader.h"

namespace ogl::sheet::xls {

// The strings of an SST record and its CONTINUEs, each as a cell of style 0
// that the cells showing it copy. A damaged table fails through `stream`.
std::vector<Cell> read_sst(const Record& r, const RecordStream& stream);

// Shared strings, and the SST with its CONTINUE records split so that no
// string header is cut and every resumed run of characters starts with its
// flags byte.
class SstWriter {
public:
    // A text cell's place in the table: texts within Windows-1251 by their
    // bytes, others by their UTF-8 spelling.
    std::uint32_t index(const Cell& cell) {
        ++total_;
        const bool exact = cell.exact != nullptr;
        auto& ids = exact ? exact_ids_ : ids_;
        const std::string& text = exact ? *cell.exact : cell.value.text_value();
        auto [it, fresh] = ids.try_emplace(text, static_cast<std::uint32_t>(strings_.size()));
        if (fresh) strings_.push_back({&text, exact});
        return it->second;
    }

    // Appends SST, its CONTINUEs and EXTSST to the globals `out`. Throws
    // SheetError for a text longer than a cell holds.
    void write(std::string& out);

private:
    bool utf8_units(const std::string& text);

    std::uint32_t total_ = 0;
    std::u16string units_;  // the string being written, as UTF-16
    struct Entry {
        const std::string* text;
        bool utf8;  // else Windows-1251
    };
    // Keyed by the cells' own texts, which outlive the writer.
    std::unordered_map<std::string_view, std::uint32_t, TextHash> ids_;
    std::unordered_map<std::string_view, std::uint32_t, TextHash> exact_ids_;
    std::vector<Entry> strings_;
};

}  // namespace ogl::sheet::xls
