/*
 * Reads an OLE compound file and pulls out its "Workbook" stream, or its "Book" stream when there
 * is no "Workbook", and writes a compound file that holds one given stream as "Workbook".
 * Reader::run checks the header, then builds the FAT from the header and the DIFAT chain. It then
 * joins the directory sectors, walks the root's children to find the stream, and reads it through
 * the FAT or through the mini stream. Every chain is bounds- and cycle-checked, and any failure
 * throws through fail(). Writing first computes a Layout, which file_size also uses, so a caller
 * can reserve the exact buffer before calling write.
 */
#include "spreadsheet/xls/cfb.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "spreadsheet/xls/le_bytes.h"
#include "workbook/workbook.h"

namespace ogl::sheet::xls::cfb {

namespace {

constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFatSect = 0xFFFFFFFD;
constexpr std::uint32_t kDifSect = 0xFFFFFFFC;
constexpr std::uint32_t kMaxRegular = 0xFFFFFFFA;
constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Every reader failure ends here as a wb::SheetError. The message carries a common prefix, so
// callers never get a partial Streams.
[[noreturn]] void fail(const std::string& why) { throw wb::SheetError("файл .xls повреждён (составной файл): " + why); }

class Reader {
public:
    explicit Reader(std::string_view file) : f_(file) {}

    Streams run() {
        // The header fills the first 512 bytes whatever the sector size, so anything shorter
        // cannot hold the fields read below.
        if (f_.size() < 512) fail("файл обрезан (короче своего заголовка)");
        if (std::memcmp(f_.data(), kSignature, 8) != 0) fail("нет подписи составного файла");
        if (le16(f_, 0x1C) != 0xFFFE) fail("недопустимая метка порядка байтов");
        const std::uint16_t major = le16(f_, 0x1A);
        const std::uint16_t shift = le16(f_, 0x1E);
        // Only two pairs pass: version 3 with 512-byte sectors, or version 4 with 4096-byte
        // sectors.
        if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)))
            fail("неподдерживаемая версия " + std::to_string(major) + " с размером сектора 2^" + std::to_string(shift));
        if (le16(f_, 0x20) != 6) fail("неподдерживаемый размер мини-сектора");
        major_ = major;
        ssize_ = std::size_t{1} << shift;
        // At least one sector must follow the header, because sector s lives at offset
        // (s+1)*ssize_.
        if (f_.size() <= ssize_) fail("файл обрезан (нет секторов)");
        // A short last sector is tolerated: its missing bytes read as zeros.
        nsect_ = (f_.size() - ssize_ + ssize_ - 1) / ssize_;

        load_fat();
        const std::vector<std::uint32_t> dir_chain = chain(le32(f_, 0x30), fat_, "секторов каталога");
        std::string dir;
        for (std::uint32_t s : dir_chain) dir += sector(s);
        const std::size_t nent = dir.size() / 128;
        if (nent == 0) fail("пустой каталог");
        auto entry = [&](std::uint32_t id) { return std::string_view(dir).substr(std::size_t{id} * 128, 128); };
        // Entries are 128 bytes each, and byte 66 is the entry type: 5 is the root, 2 is a stream.
        if (entry(0)[66] != 5) fail("первая запись каталога не корневая");

        // The root's children: a binary tree through the sibling ids.
        Streams out;
        // seen both guards against a sibling cycle and rejects an id reached twice.
        std::vector<bool> seen(nent, false);
        std::vector<std::uint32_t> todo;
        const std::uint32_t child = le32(entry(0), 76);
        if (child != kFree) todo.push_back(child);
        std::uint32_t workbook_id = kFree, book_id = kFree;
        while (!todo.empty()) {
            const std::uint32_t id = todo.back();
            todo.pop_back();
            if (id >= nent) fail("номер записи каталога вне допустимых пределов");
            if (seen[id]) fail("дерево каталога зациклено");
            seen[id] = true;
            const std::string_view e = entry(id);
            // Offsets 68 and 72 are the two sibling ids. Only the root's child subtree is walked,
            // so streams nested inside other storages are never found.
            for (std::size_t off : {68u, 72u}) {
                const std::uint32_t sib = le32(e, off);
                if (sib != kFree) todo.push_back(sib);
            }
            // Non-stream entries still pass their siblings on; they are only skipped as
            // candidates.
            if (e[66] != 2) continue;
            const std::string name = entry_name(e);
            if (name == "WORKBOOK") {
                workbook_id = id;
                out.has_workbook = true;
            } else if (name == "BOOK") {
                book_id = id;
                out.has_book = true;
            }
        }
        // When both names are present, only "Workbook" is read, though both has_ flags are set.
        if (workbook_id != kFree)
            out.workbook = stream(entry(workbook_id), entry(0));
        else if (book_id != kFree)
            out.book = stream(entry(book_id), entry(0));
        return out;
    }

private:
    // The upper-cased ASCII name of a directory entry ("" for other names).
    static std::string entry_name(std::string_view e) {
        const std::uint16_t len = le16(e, 64);
        if (len % 2 != 0 || len > 64) fail("недопустимая длина имени в записи каталога");
        std::string name;
        // len counts bytes and includes the UTF-16 terminator, so the last code unit is dropped.
        // For "Workbook", len is 18 and i runs from 0 to 14, giving 8 characters.
        for (std::size_t i = 0; i + 2 < len + 0u; i += 2) {
            const std::uint16_t ch = le16(e, i);
            // Any non-ASCII character makes the whole name empty, so it can never match.
            if (ch >= 0x80) return {};
            name.push_back(static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch));
        }
        return name;
    }

    std::string sector(std::uint32_t s) const {
        if (s >= nsect_) fail("файл обрезан: сектор " + std::to_string(s) + " лежит за его концом");
        const std::size_t off = (std::size_t{s} + 1) * ssize_;
        // substr stops at the file's end, and the resize fills the short last sector with zeros.
        std::string out(f_.substr(off, ssize_));
        out.resize(ssize_, '\0');
        return out;
    }

    void load_fat() {
        const std::uint32_t nfat = le32(f_, 0x2C);
        if (nfat == 0 || nfat > nsect_) fail("недопустимое число секторов FAT");
        std::vector<std::uint32_t> fat_sectors;
        // The header lists at most 109 FAT sectors itself; the rest come from the DIFAT chain.
        for (std::uint32_t i = 0; i < 109 && fat_sectors.size() < nfat; ++i)
            fat_sectors.push_back(le32(f_, 0x4C + 4 * i));
        std::uint32_t difat = le32(f_, 0x44);
        std::vector<bool> seen(nsect_, false);
        // Each DIFAT sector holds ssize_/4 entries, and the last one links to the next DIFAT
        // sector. That leaves 127 FAT sector numbers per 512-byte sector.
        const std::size_t per = ssize_ / 4 - 1;
        while (fat_sectors.size() < nfat) {
            if (difat == kEnd || difat == kFree)
                fail("цепочка DIFAT кончается раньше, чем перечислены все секторы FAT");
            if (difat >= nsect_) fail("сектор DIFAT за концом файла");
            if (seen[difat]) fail("цепочка DIFAT зациклена");
            seen[difat] = true;
            const std::string s = sector(difat);
            for (std::size_t i = 0; i < per && fat_sectors.size() < nfat; ++i) fat_sectors.push_back(le32(s, 4 * i));
            difat = le32(s, 4 * per);
        }
        fat_.reserve(fat_sectors.size() * (ssize_ / 4));
        for (std::uint32_t fs : fat_sectors) {
            const std::string s = sector(fs);
            for (std::size_t i = 0; i < ssize_ / 4; ++i) fat_.push_back(le32(s, 4 * i));
        }
    }

    // The sectors of a chain; every step bounded and checked.
    std::vector<std::uint32_t> chain(std::uint32_t start, const std::vector<std::uint32_t>& table, const char* what,
                                     std::size_t limit = 0) const {
        if (limit == 0) limit = nsect_;
        std::vector<std::uint32_t> out;
        std::vector<bool> seen(table.size(), false);
        std::uint32_t s = start;
        while (s != kEnd) {
            // Values above kMaxRegular are markers such as kFree or kFatSect, so reaching one
            // inside a chain means the chain is broken. The limit keeps mini-sector numbers inside
            // the mini stream.
            if (s > kMaxRegular || s >= table.size() || s >= limit)
                fail(std::string("цепочка ") + what + " указывает за пределы файла (файл обрезан или повреждён)");
            if (seen[s]) fail(std::string("цепочка ") + what + " зациклена");
            seen[s] = true;
            out.push_back(s);
            s = table[s];
        }
        return out;
    }

    std::string stream(std::string_view e, std::string_view root) const {
        // Version 3 files store only the low 32 bits of the size.
        std::uint64_t size = major_ == 3 ? le32(e, 120) : (std::uint64_t{le32(e, 124)} << 32 | le32(e, 120));
        if (size > f_.size()) fail("файл обрезан: поток больше самого файла");
        const std::uint32_t start = le32(e, 116);
        std::string out;
        // Streams under 4096 bytes live in the mini stream, and larger ones use the normal FAT.
        if (size >= 4096) {
            const auto sectors = chain(start, fat_, "секторов потока");
            if (sectors.size() * ssize_ < size) fail("размер потока больше цепочки его секторов");
            out.reserve(sectors.size() * ssize_);
            for (std::uint32_t s : sectors) {
                out += sector(s);
                // The copy stops once enough bytes are in; the final resize trims the last sector.
                if (out.size() >= size) break;
            }
        } else {
            // The mini stream: 64-byte sectors inside the root entry's stream.
            std::string mini;
            const std::uint64_t mini_size = le32(root, 120);
            if (mini_size > f_.size()) fail("размер мини-потока больше файла");
            // The root entry's start and size (116 and 120) describe the mini stream itself, which
            // is chained through the normal FAT.
            for (std::uint32_t s : chain(le32(root, 116), fat_, "секторов мини-потока")) mini += sector(s);
            if (mini.size() < mini_size) fail("размер мини-потока больше цепочки его секторов");
            mini.resize(static_cast<std::size_t>(mini_size));
            std::vector<std::uint32_t> minifat;
            const std::uint32_t nmini = le32(f_, 0x40);
            if (nmini > nsect_) fail("недопустимое число секторов мини-FAT");
            for (std::uint32_t s : chain(le32(f_, 0x3C), fat_, "секторов мини-FAT")) {
                const std::string sec = sector(s);
                for (std::size_t i = 0; i < ssize_ / 4; ++i) minifat.push_back(le32(sec, 4 * i));
            }
            // Mini-sector numbers index 64-byte slices of mini, so the limit is the number of
            // whole slices.
            const auto sectors = chain(start, minifat, "мини-секторов потока", mini.size() / 64);
            if (sectors.size() * 64 < size) fail("размер потока больше цепочки его мини-секторов");
            for (std::uint32_t s : sectors) out += mini.substr(std::size_t{s} * 64, 64);
        }
        out.resize(static_cast<std::size_t>(size));
        return out;
    }

    // A view only, so the file must outlive the Reader. Every Streams string is an owned copy.
    std::string_view f_;
    std::uint16_t major_ = 3;
    std::size_t ssize_ = 512;
    std::size_t nsect_ = 0;
    std::vector<std::uint32_t> fat_;
};

}  // namespace

// The Reader lives only for this call, so file need only stay valid until it returns.
Streams read(std::string_view file) { return Reader(file).run(); }

namespace {

constexpr std::size_t S = 512;

// Where a written file puts its parts: F FAT sectors and D DIFAT sectors,
// then the directory sector, then the stream's sectors (padded to at least
// 4096 bytes so that it lives in the normal FAT, never in the mini stream).
struct Layout {
    std::size_t padded = 0;
    std::size_t F = 1, D = 0;
    std::size_t dir_sector = 0, first_stream = 0, total = 0;
};

Layout layout_for(std::size_t stream_size) {
    constexpr std::size_t per_fat = S / 4;
    constexpr std::size_t per_difat = per_fat - 1;
    Layout l;
    // Padding to at least 4096 bytes keeps the stream out of the mini stream when the reader opens
    // it.
    l.padded = std::max<std::size_t>(4096, (stream_size + S - 1) / S * S);
    const std::size_t nstream = l.padded / S;
    // The FAT and DIFAT sectors must cover themselves, the directory sector
    // and the stream.
    while (true) {
        l.D = l.F > 109 ? (l.F - 109 + per_difat - 1) / per_difat : 0;
        // The F FAT sectors of 128 entries each must map every sector, themselves included. For a
        // 5000-byte stream, padded is 5120, so nstream is 10. With F=1 and D=0, 128 >= 1+0+1+10,
        // which gives dir_sector 1, first_stream 2 and total 12.
        if (l.F * per_fat >= l.F + l.D + 1 + nstream) break;
        ++l.F;
    }
    l.dir_sector = l.F + l.D;
    l.first_stream = l.dir_sector + 1;
    l.total = l.first_stream + nstream;
    return l;
}

}  // namespace

// The +1 is the header. The 5000-byte stream above gives 13*512 = 6656 bytes.
std::size_t file_size(std::size_t stream_size) { return (layout_for(stream_size).total + 1) * S; }

std::string write(std::string stream) {
    constexpr std::size_t per_fat = S / 4;
    constexpr std::size_t per_difat = per_fat - 1;
    const Layout l = layout_for(stream.size());
    const std::size_t F = l.F, D = l.D, dir_sector = l.dir_sector, first_stream = l.first_stream, total = l.total;
    const std::size_t padded = l.padded;
    // The stream stays where it is: the header, FAT and directory go in
    // front of it (zeros to fill in below), the padding after it. With room
    // reserved by the caller (file_size), nothing is copied to a new buffer.
    stream.reserve((total + 1) * S);
    // The inserted zeros are the header plus the F+D FAT and DIFAT sectors and the directory
    // sector, all written in place below.
    stream.insert(0, (first_stream + 1) * S, '\0');
    stream.resize((total + 1) * S, '\0');
    std::string& out = stream;
    // Header.
    std::memcpy(out.data(), kSignature, 8);
    set16(out, 0x18, 0x003E);
    set16(out, 0x1A, 3);
    set16(out, 0x1C, 0xFFFE);
    set16(out, 0x1E, 9);
    set16(out, 0x20, 6);
    set32(out, 0x2C, static_cast<std::uint32_t>(F));
    set32(out, 0x30, static_cast<std::uint32_t>(dir_sector));
    // This matches the reader's 4096 cutoff, and with 0x3C set to kEnd there is no mini-FAT.
    set32(out, 0x38, 4096);
    set32(out, 0x3C, kEnd);
    set32(out, 0x44, D ? static_cast<std::uint32_t>(F) : kEnd);
    set32(out, 0x48, static_cast<std::uint32_t>(D));
    // The FAT sectors are sectors 0..F-1, so the header lists them by number, up to 109.
    for (std::size_t i = 0; i < 109; ++i) set32(out, 0x4C + 4 * i, i < F ? static_cast<std::uint32_t>(i) : kFree);
    // Sector n starts one sector further on, because the header sits in front, just as
    // Reader::sector computes it.
    auto sec = [&](std::size_t n) { return (n + 1) * S; };
    // DIFAT sectors: the FAT sectors past the first 109, chained.
    for (std::size_t d = 0; d < D; ++d) {
        const std::size_t base = sec(F + d);
        for (std::size_t i = 0; i < per_difat; ++i) {
            // DIFAT sector d continues the list at FAT sector 109 + d*127.
            const std::size_t fat_index = 109 + d * per_difat + i;
            set32(out, base + 4 * i, fat_index < F ? static_cast<std::uint32_t>(fat_index) : kFree);
        }
        set32(out, base + 4 * per_difat, d + 1 < D ? static_cast<std::uint32_t>(F + d + 1) : kEnd);
    }
    // FAT.
    auto set_fat = [&](std::size_t n, std::uint32_t v) { set32(out, sec(n / per_fat) + 4 * (n % per_fat), v); };
    // Every entry starts out free, so the slots past total stay kFree.
    for (std::size_t n = 0; n < F * per_fat; ++n) set_fat(n, kFree);
    for (std::size_t n = 0; n < F; ++n) set_fat(n, kFatSect);
    for (std::size_t n = F; n < F + D; ++n) set_fat(n, kDifSect);
    set_fat(dir_sector, kEnd);
    // The stream's sectors are consecutive, each pointing to the next and the last to kEnd.
    for (std::size_t n = first_stream; n < total; ++n)
        set_fat(n, n + 1 < total ? static_cast<std::uint32_t>(n + 1) : kEnd);
    // Directory: the root entry and "Workbook"; the other two unused.
    const std::size_t dir = sec(dir_sector);
    auto name = [&](std::size_t base, std::u16string_view n) {
        for (std::size_t i = 0; i < n.size(); ++i) set16(out, base + 2 * i, n[i]);
        // The length includes a terminator, whose bytes are already zero from the fill.
        set16(out, base + 64, static_cast<std::uint16_t>((n.size() + 1) * 2));
    };
    // One 512-byte sector holds four 128-byte entries, and every sibling and child id starts
    // unset.
    for (std::size_t e = 0; e < 4; ++e) {
        const std::size_t base = dir + e * 128;
        set32(out, base + 68, kFree);
        set32(out, base + 72, kFree);
        set32(out, base + 76, kFree);
    }
    name(dir, u"Root Entry");
    out[dir + 66] = 5;
    out[dir + 67] = 1;
    // The root's only child is entry 1, "Workbook", which the reader reaches through offset 76.
    set32(out, dir + 76, 1);
    // kEnd as the root's start means no mini stream.
    set32(out, dir + 116, kEnd);
    name(dir + 128, u"Workbook");
    out[dir + 128 + 66] = 2;
    out[dir + 128 + 67] = 1;
    set32(out, dir + 128 + 116, static_cast<std::uint32_t>(first_stream));
    // The padded size is recorded, so a reader gets the padding bytes back as part of the stream.
    set32(out, dir + 128 + 120, static_cast<std::uint32_t>(padded));
    return stream;
}

}  // namespace ogl::sheet::xls::cfb
