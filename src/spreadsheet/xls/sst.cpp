/*
 * Reads and writes the shared-string table. read_sst walks the SST record and its CONTINUEs with a
 * Cursor and turns each XLUnicodeString into a cell. SstWriter::write takes the strings that
 * index() collected, in the order each was first seen. It packs them into SST and CONTINUE records
 * of at most kMaxRecordData bytes and builds the EXTSST index of where every dsst-th string
 * starts.
 */
#include "spreadsheet/xls/sst.h"

#include <algorithm>

#include "common/cp1251.h"

#include "spreadsheet/xls/limits.h"
#include "spreadsheet/xls/record_writer.h"

namespace ogl::sheet::xls {

std::vector<Cell> read_sst(const Record& r, const RecordStream& stream) {
    Cursor c(r, stream);
    c.u32();  // references: not needed
    const std::uint32_t unique = c.u32();
    if (unique > 0x7FFFFFFF) stream.fail("недопустимое число общих строк");
    // Each string takes at least 3 bytes: never trust the count to reserve.
    std::size_t total = 0;
    for (auto p : r.parts) total += p.size();
    std::vector<Cell> out;
    out.reserve(std::min<std::size_t>(unique, total / 3 + 1));
    for (std::uint32_t i = 0; i < unique; ++i) {
        // A header count larger than the strings actually present fails here instead of reading
        // past the data.
        if (c.at_end())
            stream.fail("в таблице общих строк " + std::to_string(i) + " строк, а не " + std::to_string(unique) +
                        ", как в её заголовке");
        out.push_back(ExactText::from_utf16(c.xl_string()).cell());
    }
    return out;
}

bool SstWriter::utf8_units(const std::string& text) {
    units_ = to_utf16(text);
    return is_wide(units_);
}

void SstWriter::write(std::string& out) {
    std::string cur;
    put32(cur, total_);
    put32(cur, static_cast<std::uint32_t>(strings_.size()));
    bool first = true;
    auto flush = [&] {
        record(out, first ? rt::kSst : rt::kContinue, cur);
        first = false;
        cur.clear();
    };
    // One EXTSST bucket per dsst strings, at least 8: 1000 strings give (1000 + 127) / 128 = 8 and
    // 2000 give 16, so there are never more than 128 buckets.
    const std::size_t dsst = std::max<std::size_t>(8, (strings_.size() + 127) / 128);
    std::string ext;
    put16(ext, static_cast<std::uint16_t>(dsst));
    for (std::size_t i = 0; i < strings_.size(); ++i) {
        const bool wide =
            strings_[i].utf8 ? utf8_units(*strings_[i].text) : cp1251::to_utf16(*strings_[i].text, units_);
        const std::u16string& s = units_;
        // The count is 16 bits and a cell holds at most kMaxTextLength
        // characters: a longer text would make a file no reader can open.
        if (s.size() > kMaxTextLength)
            refuse("текст из " + std::to_string(s.size()) + " символов длиннее " + std::to_string(kMaxTextLength) +
                   ", которые вмещает ячейка .xls");
        const std::size_t w = wide ? 2 : 1;
        // The count, the flags byte and the first character must fit together in the current
        // record, so a string header is never cut from its data; otherwise the record is flushed
        // first.
        if (kMaxRecordData - cur.size() < 3 + (s.empty() ? 0 : w)) flush();
        if (i % dsst == 0) {
            // The string's offset in out: the bytes already written, the 4-byte header of the
            // record being built and its data so far; the u16 after it is the same place within
            // that record.
            put32(ext, static_cast<std::uint32_t>(out.size() + 4 + cur.size()));
            put16(ext, static_cast<std::uint16_t>(4 + cur.size()));
            put16(ext, 0);
        }
        put16(cur, static_cast<std::uint16_t>(s.size()));
        cur.push_back(wide ? 1 : 0);
        std::size_t done = 0;
        while (done < s.size()) {
            std::size_t n = std::min(s.size() - done, (kMaxRecordData - cur.size()) / w);
            if (n == 0) {
                flush();
                // A resumed run opens the new CONTINUE with the string's flags byte, as
                // Cursor::chars expects when it reads one back.
                cur.push_back(wide ? 1 : 0);
                continue;
            }
            put_chars(cur, std::u16string_view(s).substr(done, n), wide);
            done += n;
        }
    }
    // The last record is written even when it holds only the 8-byte header, so an empty table
    // still yields an SST.
    flush();
    record(out, rt::kExtSst, ext);
}

}  // namespace ogl::sheet::xls
