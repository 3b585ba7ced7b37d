/*
 * Splits a BIFF stream into records and reads fields across a record's CONTINUE parts.
 * RecordStream::read checks each header and size against the stream. It collects the record's data
 * and the data of any CONTINUE records after it as views into the stream, and notes where the next
 * record starts. A Cursor then walks those parts in order, moving on when one runs out, and
 * reports a record that ends too soon through the stream's short_record. Damage ends in a
 * SheetError that starts with the stream's own message.
 */
#include "spreadsheet/xls/record_reader.h"

#include <algorithm>
#include <cstdio>

#include "spreadsheet/book.h"

namespace ogl::sheet::xls {

std::string Record::joined() const {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

void RecordStream::fail(const std::string& why) const { throw SheetError(damaged_ + why); }

// The first part keeps the record's own type and each later part is stored as a CONTINUE, so
// writing the list back gives the same split as the file.
void keep_parts(std::vector<RawRecord>& into, const Record& r) {
    for (std::size_t i = 0; i < r.parts.size(); ++i)
        into.push_back({i == 0 ? r.type : rt::kContinue, std::string(r.parts[i])});
}

void RecordStream::short_record(std::uint16_t type) const {
    char buf[8];
    // A 16-bit type is at most four hex digits, so eight bytes hold it with the terminating nul.
    std::snprintf(buf, sizeof buf, "%04X", type);
    fail(std::string("запись 0x") + buf + " короче своего содержимого");
}

void RecordStream::read(std::size_t pos, Record& r, bool with_continue) const {
    auto header = [&](std::size_t p, std::uint16_t& type, std::size_t& size) {
        if (p + 4 > s_.size()) fail("заголовок записи по смещению " + std::to_string(p) + " за концом потока");
        type = le16(s_, p);
        size = le16(s_, p + 2);
        // The size is checked before any substr, so every part lies inside the stream: a 10-byte
        // stream whose first header says size 8 fails, since 0 + 4 + 8 > 10.
        if (p + 4 + size > s_.size()) fail("запись по смещению " + std::to_string(p) + " выходит за конец потока");
    };
    std::size_t size = 0;
    header(pos, r.type, size);
    r.offset = pos;
    r.parts.clear();
    r.parts.push_back(s_.substr(pos + 4, size));
    pos += 4 + size;
    // Only the next type is peeked here, and header() then checks its size; fewer than 4 bytes
    // left ends the loop rather than failing.
    while (with_continue && pos + 4 <= s_.size() && le16(s_, pos) == rt::kContinue) {
        std::uint16_t t = 0;
        header(pos, t, size);
        r.parts.push_back(s_.substr(pos + 4, size));
        pos += 4 + size;
    }
    // next points past the last CONTINUE, so reading at next skips them.
    r.next = pos;
}

void Cursor::skip(std::size_t n) {
    while (n > 0) {
        if (at_end()) from_.short_record(what_);
        // at_end() has already stepped past emptied parts, so pos_ is inside the current part, k
        // is nonzero and the loop always progresses.
        const std::size_t k = std::min(n, parts_[part_].size() - pos_);
        pos_ += k;
        n -= k;
    }
}

std::string Cursor::bytes(std::size_t n) {
    std::string out;
    while (out.size() < n) {
        if (at_end()) from_.short_record(what_);
        const std::size_t k = std::min(n - out.size(), parts_[part_].size() - pos_);
        out.append(parts_[part_].substr(pos_, k));
        pos_ += k;
    }
    return out;
}

std::u16string Cursor::chars(std::size_t cch, unsigned char flags) {
    std::u16string out;
    // The reserve is capped so that a huge count from a damaged record cannot force a large
    // allocation before the data is read.
    out.reserve(std::min<std::size_t>(cch, 8224));
    bool wide = flags & 1;
    while (out.size() < cch) {
        if (part_ < parts_.size() && pos_ >= parts_[part_].size()) {
            // The characters go on in the next CONTINUE, after a flags byte.
            ++part_;
            pos_ = 0;
            if (part_ >= parts_.size()) from_.short_record(what_);
            // The new part's flags byte sets the width for the rest of the string; bit 0 set means
            // two bytes per character.
            wide = u8() & 1;
            continue;
        }
        if (part_ >= parts_.size()) from_.short_record(what_);
        // The characters of this part in one run.
        const std::string_view part = parts_[part_];
        const std::size_t width = wide ? 2 : 1;
        // Example: 5 bytes left in a wide part give n = 2 characters, and the odd byte left over
        // goes to the branch below.
        std::size_t n = std::min(cch - out.size(), (part.size() - pos_) / width);
        if (n == 0) {  // half a wide character left in the part
            const unsigned lo = u8();
            // The low byte is the last byte of this part, and u8() takes the high byte from the
            // next part without reading a flags byte there.
            out.push_back(static_cast<char16_t>(lo | (u8() << 8)));
            continue;
        }
        const std::size_t at = out.size();
        out.resize(at + n);
        const auto* bytes = reinterpret_cast<const unsigned char*>(part.data() + pos_);
        if (wide)
            for (std::size_t k = 0; k < n; ++k)
                out[at + k] = static_cast<char16_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8));
        else
            for (std::size_t k = 0; k < n; ++k) out[at + k] = static_cast<char16_t>(bytes[k]);
        pos_ += n * width;
    }
    return out;
}

std::u16string Cursor::xl_string(bool short_count) {
    // XLUnicodeString order: the count, the flags, the run count if bit 3 is set and the extension
    // size if bit 2 is set, then the characters. The 4-byte formatting runs and the extension data
    // are skipped, so the cursor ends at the next field.
    const std::size_t cch = short_count ? u8() : u16();
    const unsigned char flags = u8();
    std::size_t runs = 0, ext = 0;
    if (flags & 0x08) runs = u16();
    if (flags & 0x04) ext = u32();
    std::u16string s = chars(cch, flags);
    skip(runs * 4);
    skip(ext);
    return s;
}

}  // namespace ogl::sheet::xls
