// The one reader of BIFF records, for BIFF5 and BIFF8 alike: a record is a
// type, a size of at most 8224 bytes and its data; longer data goes on in
// CONTINUE records after it. Every length is checked against the stream, and
// a damaged stream fails with a SheetError in the words of its reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheet/xls/le_bytes.h"
#include "spreadsheet/xls/records.h"

namespace ogl::sheet::xls {

// A record with the data of the CONTINUE records after it.
struct Record {
    std::uint16_t type = 0;
    std::size_t offset = 0;  // of the record header in the stream
    std::size_t next = 0;    // offset after the record and its CONTINUEs
    std::vector<std::string_view> parts;
    std::string_view data() const { return parts.front(); }
    // The data of the record and its CONTINUEs in one piece.
    std::string joined() const;
};

// The records of one stream.
class RecordStream {
public:
    // `damaged` starts every message about a damaged stream.
    RecordStream(std::string_view stream, const char* damaged) : s_(stream), damaged_(damaged) {}

    std::string_view bytes() const { return s_; }
    std::size_t size() const { return s_.size(); }

    // Reads the record at `pos` (with its CONTINUEs when `with_continue`)
    // into r, whose list of parts is reused: a sheet of many cells reads
    // without an allocation per record.
    void read(std::size_t pos, Record& r, bool with_continue = true) const;
    Record read(std::size_t pos, bool with_continue = true) const {
        Record r;
        read(pos, r, with_continue);
        return r;
    }
    // The record at `pos` when it lies whole in the stream and no CONTINUE
    // follows it: its type, its data in place and where the next begins.
    bool single(std::size_t pos, std::uint16_t& type, std::string_view& data, std::size_t& next) const {
        if (pos + 4 > s_.size()) return false;
        type = le16(s_, pos);
        const std::size_t size = le16(s_, pos + 2);
        next = pos + 4 + size;
        if (next > s_.size() || (next + 4 <= s_.size() && le16(s_, next) == rt::kContinue)) return false;
        data = s_.substr(pos + 4, size);
        return true;
    }

    [[noreturn]] void fail(const std::string& why) const;
    // "запись 0x00FD короче своего содержимого"
    [[noreturn]] void short_record(std::uint16_t type) const;

private:
    std::string_view s_;
    const char* damaged_;
};

// One record as it lay in the file (a CONTINUE is a record of its own),
// kept to be written back.
struct RawRecord {
    std::uint16_t type = 0;
    std::string data;
};
// Appends a record and its CONTINUE parts to `into`, each as a record of its own.
void keep_parts(std::vector<RawRecord>& into, const Record& r);

// Reads fields across a record and its CONTINUE parts. Characters of a
// string that resume in a new part start with a fresh flags byte there
// (BIFF8).
class Cursor {
public:
    Cursor(const Record& r, const RecordStream& from) : parts_(r.parts), what_(r.type), from_(from) {}

    bool at_end() {
        while (part_ < parts_.size() && pos_ >= parts_[part_].size()) {
            ++part_;
            pos_ = 0;
        }
        return part_ >= parts_.size();
    }
    unsigned char u8() {
        if (at_end()) from_.short_record(what_);
        return static_cast<unsigned char>(parts_[part_][pos_++]);
    }
    std::uint16_t u16() {
        if (part_ < parts_.size() && pos_ + 2 <= parts_[part_].size()) {
            const std::uint16_t v = le16(parts_[part_], pos_);
            pos_ += 2;
            return v;
        }
        const unsigned lo = u8();
        return static_cast<std::uint16_t>(lo | (u8() << 8));
    }
    std::uint32_t u32() {
        if (part_ < parts_.size() && pos_ + 4 <= parts_[part_].size()) {
            const std::uint32_t v = le32(parts_[part_], pos_);
            pos_ += 4;
            return v;
        }
        const std::uint32_t lo = u16();
        return lo | (static_cast<std::uint32_t>(u16()) << 16);
    }
    void skip(std::size_t n);
    std::string bytes(std::size_t n);
    // cch characters, one or two bytes each as `flags` bit 0 says.
    std::u16string chars(std::size_t cch, unsigned char flags);
    // XLUnicodeString (16-bit count) or ShortXLUnicodeString (8-bit count).
    std::u16string xl_string(bool short_count = false);

private:
    const std::vector<std::string_view>& parts_;
    std::uint16_t what_;
    const RecordStream& from_;
    std::size_t part_ = 0;
    std::size_t pos_ = 0;
};

}  // namespace ogl::sheet::xls
