/*
 * Tests for reading one issue's rows out of the contents workbook. ContentElement is checked for
 * the file key and number label it derives from year and number. Load_Volume is checked for
 * filling session.volume_content from the range named "vol_<key>": the previous rows are replaced
 * when it succeeds and kept when it throws.
 */
#include <gtest/gtest.h>

#include "issue/load_volume.h"
#include "issue_fixture.h"
#include "session/session.h"

namespace ogl {
namespace {

TEST(ContentElement, FileKeyAndLabelOfTheDoubleIssueByExactText) {
    struct Case {
        const char* year;
        const char* number;
        const char* file_key;
        const char* label;
    };
    // Only the exact texts "1992" and "05" make the double issue. "5", or a blank before the year,
    // leaves the plain "<year>_<number>" key and the number itself as the label.
    const Case cases[] = {
        {"1992", "05", "1992_05_06", "05-06"}, {"1992", "5", "1992_5", "5"},    {" 1992", "05", " 1992_05", "05"},
        {"1993", "05", "1993_05", "05"},       {"1992", "06", "1992_06", "06"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.year) + "/" + c.number);
        const ContentElement e("R", "A", "T", "1", "", c.number, c.year);
        EXPECT_EQ(e.file_key, c.file_key);
        EXPECT_EQ(e.number_label, c.label);
        EXPECT_EQ(e.year, c.year);
        EXPECT_EQ(e.rubric, "R");
    }
}

TEST(LoadVolume, ReadsTheNamedRowsAndReplacesThePreviousIssue) {
    NullUi ui;
    Session s(ui);
    auto book = test::make_book({{"Наука", "А. ИВАНОВ", "Свет", "12", "а1", "05", "1995"},
                                 {"", "", "Тьма", "14", "д1", "05", "1995"},
                                 {"Быт", "", "Дача", "3", "", "06", "1995"}});
    // A page stored as a number reads back in plain decimal form.
    book->find_sheet("Содержание")->set_value(3, 4, wb::Value::number(14));
    s.content_book = book;

    Load_Volume(s, "1995_05");
    ASSERT_EQ(s.volume_content.size(), 2u);
    EXPECT_EQ(s.volume_content[0].author, "А. ИВАНОВ");
    EXPECT_EQ(s.volume_content[1].page, "14");
    EXPECT_EQ(s.volume_content[1].link, "д1");
    // A flag is set here so the next load can show it builds fresh rows: the reloaded row must
    // come back with all six flags false.
    s.volume_content[0].placed[1] = true;

    Load_Volume(s, "1995_06");
    ASSERT_EQ(s.volume_content.size(), 1u);
    EXPECT_EQ(s.volume_content[0].title, "Дача");
    EXPECT_EQ(s.volume_content[0].year, "1995");
    EXPECT_EQ(s.volume_content[0].placed, (std::array<bool, 6>{}));
}

TEST(LoadVolume, FailuresLeaveThePreviousRows) {
    NullUi ui;
    Session s(ui);
    s.volume_content = test::make_rows({{"", "", "old", "1", ""}});
    // Both failures throw before volume_content is touched, so the single "old" row survives. The
    // fixture book names only vol_1995_05, which is why 1995_07 throws.
    EXPECT_THROW(Load_Volume(s, "1995_05"), wb::SheetError);  // no workbook open
    s.content_book = test::make_book({{"", "", "Свет", "1", ""}});
    EXPECT_THROW(Load_Volume(s, "1995_07"), wb::SheetError);  // no such name
    ASSERT_EQ(s.volume_content.size(), 1u);
    EXPECT_EQ(s.volume_content[0].title, "old");
}

}  // namespace
}  // namespace ogl
