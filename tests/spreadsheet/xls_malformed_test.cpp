// Damaged and unsupported .xls input: each case fails with a clear error
// naming the reason, never a crash or a hang. Also the container variants a
// reader meets: 4096-byte sectors and small streams in the mini stream.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/lines.h"
#include "spreadsheet/engine.h"
#include "spreadsheet/xls/biff.h"
#include "spreadsheet/xls/cfb.h"
#include "spreadsheet/xls/xls.h"
#include "temp_folder.h"

namespace ogl::sheet {
namespace {

void put16(std::string& b, unsigned v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void put32(std::string& b, std::uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void set32(std::string& b, std::size_t off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
std::string rec(unsigned type, const std::string& data) {
    std::string b;
    put16(b, type);
    put16(b, static_cast<unsigned>(data.size()));
    return b + data;
}
std::string bof(unsigned vers, unsigned dt) {
    std::string d;
    put16(d, vers);
    put16(d, dt);
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 6);
    return rec(0x0809, d);
}
std::string sst(std::uint32_t announced, const std::vector<std::string>& latin) {
    std::string d;
    put32(d, static_cast<std::uint32_t>(latin.size()));
    put32(d, announced);
    for (const auto& s : latin) {
        put16(d, static_cast<unsigned>(s.size()));
        d.push_back(0);
        d += s;
    }
    return rec(0x00FC, d);
}
std::string cell(unsigned type, unsigned row, unsigned col, const std::string& rest) {
    std::string d;
    put16(d, row);
    put16(d, col);
    put16(d, 15);
    return rec(type, d + rest);
}

// A Workbook stream with one sheet "S": the globals get `extra` before the
// SST, the sheet gets `cells`.
std::string stream(const std::string& extra, const std::string& sst_record, const std::string& cells) {
    std::string sheet_name = "S";
    std::string bs;
    put32(bs, 0);
    bs += std::string("\0\0", 2);
    bs.push_back(1);
    bs.push_back(0);
    bs += sheet_name;
    std::string g = bof(0x0600, 5) + extra + rec(0x0085, bs) + sst_record + rec(0x000A, "");
    const std::size_t offset_at = g.find(rec(0x0085, bs)) + 4;
    set32(g, offset_at, static_cast<std::uint32_t>(g.size()));
    std::string dim(14, '\0');
    return g + bof(0x0600, 0x10) + rec(0x0200, dim) + cells + rec(0x000A, "");
}

std::string labelsst(unsigned row, unsigned col, std::uint32_t isst) {
    std::string d;
    put32(d, isst);
    return cell(0x00FD, row, col, d);
}

std::string good_stream() { return stream("", sst(1, {"hello"}), labelsst(0, 0, 0)); }

std::string load_error(const std::string& bytes) {
    try {
        Book book("", FileFormat::Xls);
        xls::load(book, bytes);
    } catch (const SheetError& e) {
        return e.what();
    }
    return "(loaded)";
}

// Offsets inside a file made by cfb::write: FAT in sector 0 (offset 512),
// directory in sector 1 (offset 1024), the stream from sector 2.
constexpr std::size_t kFat = 512;
std::size_t fat_entry(std::size_t sector) { return kFat + 4 * sector; }

TEST(XlsMalformed, EachDamageGivesAClearError) {
    const std::string good = xls::cfb::write(good_stream());
    ASSERT_EQ(load_error(good), "(loaded)");
    struct Case {
        const char* what;
        std::string bytes;
        const char* expected;  // part of the message
    };
    std::vector<Case> cases;
    cases.push_back({"truncated header", good.substr(0, 300), "обрезан"});
    cases.push_back({"truncated stream", good.substr(0, good.size() - 2048), "обрезан"});
    {
        std::string b = good;
        set32(b, fat_entry(4), 2);  // the stream's sector 4 leads back to sector 2
        cases.push_back({"FAT loop", b, "зациклен"});
    }
    {
        std::string b = good;
        set32(b, fat_entry(3), 90000);
        cases.push_back({"sector index past the end", b, "за пределы файла"});
    }
    {
        std::string b = good;
        set32(b, 0x2C, 1000);  // more FAT sectors than the file has
        cases.push_back({"FAT sector count", b, "FAT"});
    }
    {
        std::string b = good;
        set32(b, 1024 + 128 + 120, 5000);  // Workbook larger than its chain, not the file
        cases.push_back({"stream size", b, "больше цепочки его секторов"});
    }
    {
        std::string b = good;
        set32(b, 1024 + 128 + 68, 1);  // Workbook is its own sibling
        cases.push_back({"directory loop", b, "зациклен"});
    }
    cases.push_back(
        {"SST count larger than its strings", xls::cfb::write(stream("", sst(5, {"a", "b"}), "")), "а не 5"});
    cases.push_back({"string longer than the SST", xls::cfb::write(stream("", sst(1, {"a"}).substr(0, 13) + "", "")),
                     "запись 0x00FC короче"});
    {
        std::string big = rec(0x0042, "\xB0\x04");
        big[2] = '\xF0';
        big[3] = '\xFF';  // length 0xFFF0, past the 4096-byte stream
        cases.push_back(
            {"record length past the stream", xls::cfb::write(bof(0x0600, 5) + big), "выходит за конец потока"});
    }
    cases.push_back(
        {"string index past the SST", xls::cfb::write(stream("", sst(1, {"a"}), labelsst(0, 0, 7))), "общую строку 7"});
    {
        std::string d;
        put16(d, 0);
        put16(d, 1);
        put16(d, 15);
        put32(d, 2);
        put16(d, 15);
        put32(d, 2);
        put16(d, 9);  // last column 9, but the record holds columns 1 and 2
        cases.push_back({"MULRK disagrees with its last column", xls::cfb::write(stream("", "", rec(0x00BD, d))),
                         "последним столбцом"});
    }
    {
        // A styled blank in the last column of each of 33 000 rows: 14 bytes
        // a row in the file, a whole stored row in memory.
        std::string blanks;
        for (unsigned r = 0; r < 33000; ++r) blanks += cell(0x0201, r, 255, "");
        cases.push_back(
            {"styled blanks beyond memory", xls::cfb::write(stream("", "", blanks)), "слишком много ячеек"});
    }
    cases.push_back({"encrypted", xls::cfb::write(stream(rec(0x002F, std::string(54, '\1')), "", "")), "зашифрована"});
    cases.push_back({"BIFF5 globals without EOF", xls::cfb::write(bof(0x0500, 5)), "EOF"});
    cases.push_back({"globals without EOF", xls::cfb::write(bof(0x0600, 5)), "EOF"});
    cases.push_back({"not a workbook stream", xls::cfb::write(rec(0x0042, "\xB0\x04")), "BOF"});
    cases.push_back({"not a compound file", std::string(1024, 'x'), "подписи"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string message = load_error(c.bytes);
        EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    }
}

// Damage a reader should live with: a wrong sheet offset (sheets are then
// taken in order), a missing sheet EOF, an embedded chart substream.
TEST(XlsMalformed, ToleratedQuirks) {
    std::string s = good_stream();
    set32(s, s.find(std::string("\x85\x00", 2)) + 4, 3);  // BOUNDSHEET offset into the globals
    Book book("", FileFormat::Xls);
    xls::load(book, xls::cfb::write(s));
    EXPECT_EQ(book.find_sheet("S")->cell(1, 1)->value.text_value(), "hello");

    Book chart("", FileFormat::Xls);
    xls::load(chart,
              xls::cfb::write(stream("", sst(1, {"x"}),
                                     bof(0x0600, 0x20) + labelsst(5, 5, 0) + rec(0x000A, "") + labelsst(1, 1, 0))));
    EXPECT_EQ(chart.find_sheet("S")->cell(6, 6), nullptr);  // the chart's records are not the sheet's
    EXPECT_EQ(chart.find_sheet("S")->cell(2, 2)->value.text_value(), "x");

    // A formula whose cached result is of no known type, in a cell of no
    // format: an empty cell with its formula.
    std::string formula;
    put16(formula, 3);
    put16(formula, 2);
    put16(formula, 0);
    formula += std::string("\x04\0\0\0\0\0\xFF\xFF", 8);
    put16(formula, 0);
    put32(formula, 0);
    put16(formula, 3);
    formula += std::string("\x1E\x01\0", 3);
    Book unknown_result("", FileFormat::Xls);
    xls::load(unknown_result, xls::cfb::write(stream("", sst(1, {"x"}), labelsst(0, 0, 0) + rec(0x0006, formula))));
    EXPECT_EQ(unknown_result.find_sheet("S")->cell(4, 3), nullptr);
    EXPECT_NO_THROW(unknown_result.to_bytes());

    // Excel 97 records in a stream named as Excel 95 named it: the BOF decides.
    std::string renamed = xls::cfb::write(good_stream());
    const char16_t* name = u"Book";
    std::memset(renamed.data() + 1024 + 128, 0, 64);
    for (int i = 0; i < 4; ++i) renamed[1024 + 128 + 2 * i] = static_cast<char>(name[i]);
    renamed[1024 + 128 + 64] = 10;
    Book book_stream("", FileFormat::Xls);
    xls::load(book_stream, renamed);
    EXPECT_EQ(book_stream.find_sheet("S")->cell(1, 1)->value.text_value(), "hello");
}

// A version 4 compound file (4096-byte sectors), or a version 3 file with
// the Workbook in the mini stream.
std::string container(const std::string& stream, bool v4, bool mini) {
    const std::size_t S = v4 ? 4096 : 512;
    std::string data = stream;
    std::string minifat;
    std::size_t mini_size = 0;
    if (mini) {
        const std::size_t m = (stream.size() + 63) / 64;
        for (std::size_t i = 0; i < m; ++i) put32(minifat, i + 1 < m ? static_cast<std::uint32_t>(i + 1) : 0xFFFFFFFE);
        minifat.resize(S, '\xFF');
        mini_size = m * 64;
        data.resize(mini_size, '\0');
    }
    const std::size_t ndata = (data.size() + S - 1) / S;
    // Sectors: 0 FAT, 1 directory, 2 mini FAT (when used), then the data.
    const std::size_t first = mini ? 3 : 2;
    std::string out(S * (1 + first + ndata), '\0');
    const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.data(), sig, 8);
    auto at16 = [&](std::size_t off, unsigned v) {
        out[off] = static_cast<char>(v & 0xFF);
        out[off + 1] = static_cast<char>(v >> 8);
    };
    at16(0x18, 0x3E);
    at16(0x1A, v4 ? 4 : 3);
    at16(0x1C, 0xFFFE);
    at16(0x1E, v4 ? 12 : 9);
    at16(0x20, 6);
    set32(out, 0x28, v4 ? 1 : 0);
    set32(out, 0x2C, 1);
    set32(out, 0x30, 1);
    set32(out, 0x38, 4096);
    set32(out, 0x3C, mini ? 2 : 0xFFFFFFFE);
    set32(out, 0x40, mini ? 1 : 0);
    set32(out, 0x44, 0xFFFFFFFE);
    for (int i = 0; i < 109; ++i) set32(out, 0x4C + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
    auto sec = [&](std::size_t n) { return (n + 1) * S; };
    for (std::size_t i = 0; i < S / 4; ++i) set32(out, sec(0) + 4 * i, 0xFFFFFFFF);
    set32(out, sec(0), 0xFFFFFFFD);
    set32(out, sec(0) + 4, 0xFFFFFFFE);
    if (mini) set32(out, sec(0) + 8, 0xFFFFFFFE);
    for (std::size_t i = 0; i < ndata; ++i)
        set32(out, sec(0) + 4 * (first + i), i + 1 < ndata ? static_cast<std::uint32_t>(first + i + 1) : 0xFFFFFFFE);
    const std::size_t dir = sec(1);
    for (std::size_t e = 0; e < S / 128; ++e)
        for (std::size_t off : {68, 72, 76}) set32(out, dir + e * 128 + off, 0xFFFFFFFF);
    const std::u16string root = u"Root Entry", wbk = u"Workbook";
    for (std::size_t i = 0; i < root.size(); ++i) at16(dir + 2 * i, root[i]);
    at16(dir + 64, 22);
    out[dir + 66] = 5;
    set32(out, dir + 76, 1);
    set32(out, dir + 116, mini ? static_cast<std::uint32_t>(first) : 0xFFFFFFFE);
    set32(out, dir + 120, static_cast<std::uint32_t>(mini_size));
    for (std::size_t i = 0; i < wbk.size(); ++i) at16(dir + 128 + 2 * i, wbk[i]);
    at16(dir + 128 + 64, 18);
    out[dir + 128 + 66] = 2;
    set32(out, dir + 128 + 116, mini ? 0 : static_cast<std::uint32_t>(first));
    set32(out, dir + 128 + 120, static_cast<std::uint32_t>(stream.size()));
    if (mini) std::memcpy(out.data() + sec(2), minifat.data(), S);
    std::memcpy(out.data() + sec(first), data.data(), data.size());
    return out;
}

TEST(XlsMalformed, ContainerVariantsRead) {
    const std::string big = read_file(std::string(OGL_TEST_DATA) + "/xls/content.xls");
    const std::string lo_stream = xls::cfb::read(big).workbook;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {{"4096-byte sectors", container(lo_stream, true, false)},
                 {"mini stream", container(good_stream(), false, true)},
                 {"mini stream, 4096-byte sectors", container(good_stream(), true, true)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Book book("", FileFormat::Xls);
        ASSERT_NO_THROW(xls::load(book, c.bytes)) << load_error(c.bytes);
        EXPECT_FALSE(book.sheets().empty());
    }
    EXPECT_EQ(xls::cfb::read(container(lo_stream, true, false)).workbook, lo_stream);
    EXPECT_EQ(xls::cfb::read(container(good_stream(), false, true)).workbook, good_stream());
}

// A file of no format the engine reads says which it is, or that it is none.
TEST(XlsMalformed, FilesOfNoReadableFormatSaySo) {
    const struct {
        const char* what;
        std::string bytes;
        const char* expected;
    } cases[] = {
        {"Excel 4.0 worksheet", std::string("\x09\x04\x06\x00\x00\x00\x10\x00", 8) + std::string(64, '\0'),
         "Excel 2.0-4.0"},
        {"Excel 2.1 worksheet", std::string("\x09\x00\x04\x00\x02\x00\x10\x00", 8) + std::string(64, '\0'),
         "Excel 2.0-4.0"},
        {"a text", "Автор;Статья\r\n", "не является книгой Excel"},
    };
    test::TempFolder dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = dir.path() / "книга.xls";
        write_file_atomic(path, c.bytes);
        try {
            open_book(path);
            ADD_FAILURE() << "opened";
        } catch (const SheetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

// A book that takes up its file again names the file once, in front of the
// reason it cannot read it; opening a file leaves the naming to the caller.
TEST(XlsMalformed, AFileDamagedSinceOpeningIsNamedOnce) {
    test::TempFolder dir;
    const std::filesystem::path path = dir.path() / "issue.xls";
    write_file_atomic(path, xls::cfb::write(good_stream()));
    auto book = open_book(path);
    write_file_atomic(path, "Автор;Статья\r\n");
    try {
        book->refresh();
        ADD_FAILURE() << "refreshed";
    } catch (const SheetError& e) {
        const std::string message = e.what();
        const std::string name = "issue.xls";
        const std::size_t first = message.find(name);
        EXPECT_NE(first, std::string::npos) << message;
        EXPECT_EQ(message.find(name, first + 1), std::string::npos) << message;
        EXPECT_NE(message.find("не является книгой Excel"), std::string::npos) << message;
    }
    try {
        open_book(path);
        ADD_FAILURE() << "opened";
    } catch (const SheetError& e) {
        EXPECT_EQ(std::string(e.what()).find("issue.xls"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace ogl::sheet
