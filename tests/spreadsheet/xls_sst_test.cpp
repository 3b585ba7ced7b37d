// The shared-string table of .xls (xls/sst.h): every text a writer puts in
// reads back as it was, also where it crosses from one record into its
// CONTINUE (a run of characters resuming with its flags byte); a text longer
// than a cell holds is refused.
#include <gtest/gtest.h>

#include "spreadsheet/xls/limits.h"
#include "spreadsheet/xls/sst.h"

namespace ogl::sheet::xls {
namespace {

TEST(XlsSst, TextsReadBackAsWritten) {
    const std::u16string beyond = u"\u65E5\u672C";  // characters Windows-1251 lacks
    const std::vector<std::u16string> texts = {
        u"",
        u"Latin",
        u"Текст",
        beyond,
        std::u16string(10000, u'a'),        // one byte a character, past a record
        std::u16string(5000, u'Ж'),         // two bytes a character, past a record
        std::u16string(8221, u'b') + u"Ё",  // one character beyond Latin-1: two bytes each
    };
    std::vector<Cell> cells;
    for (const auto& t : texts) cells.push_back(ExactText::from_utf16(t).cell());
    SstWriter writer;
    std::vector<std::uint32_t> places;
    for (const Cell& c : cells) places.push_back(writer.index(c));
    EXPECT_EQ(writer.index(cells[2]), places[2]);  // a text given again keeps its place
    std::string out;
    writer.write(out);

    const RecordStream stream(out, "damaged: ");
    const Record r = stream.read(0);
    ASSERT_EQ(r.type, rt::kSst);
    EXPECT_GT(r.parts.size(), 2u);
    const std::vector<Cell> read = read_sst(r, stream);
    ASSERT_EQ(read.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read[places[i]].utf16_text(), texts[i]);
    }
    EXPECT_EQ(stream.read(r.next).type, rt::kExtSst);
}

TEST(XlsSst, RefusesATextLongerThanACellHolds) {
    const Cell cell = Cell::text(std::u16string(kMaxTextLength + 1, u'a'));
    SstWriter writer;
    writer.index(cell);
    std::string out;
    EXPECT_THROW(writer.write(out), SheetError);
}

}  // namespace
}  // namespace ogl::sheet::xls
