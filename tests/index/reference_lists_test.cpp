/*
 * Tests the loaders that fill a Session from reference sheets of its content_book: the composite
 * rubric list and the rubric groups. Each load replaces what the session held, and a missing sheet
 * or book throws while the old lists stay as they were.
 */
#include <gtest/gtest.h>

#include "index/reference_lists.h"
#include "spreadsheet/book.h"
#include "workbook/layout.h"

namespace ogl {
namespace {

using wb::Value;

struct Fixture {
    NullUi ui;
    Session session{ui};
    std::shared_ptr<sheet::Book> book = std::make_shared<sheet::Book>();
    Fixture() { session.content_book = book; }
    // Rows and columns are 1-based; an empty string leaves the cell unset rather than writing
    // empty text, so the loaders meet real blanks.
    sheet::Sheet& add(const char* name, const std::vector<std::vector<const char*>>& rows) {
        sheet::Sheet& s = book->add_sheet(name);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                if (*rows[r][c]) s.set_value(static_cast<int>(r + 1), static_cast<int>(c + 1), Value::text(rows[r][c]));
        return s;
    }
};

TEST(LoadCompositeRubriks, KeepsRowOrderAndEmptyEntries) {
    Fixture f;
    f.add(layout::kCompositeRubriks, {{"Маленькие хитрости"}, {"", "примечание"}, {"Рефераты"}});
    f.session.composite_rubriks = {"старое"};
    // Column 1 is read row by row; row 2 has text only in column 2, so it yields an empty entry in
    // place instead of being skipped.
    Load_Composite_Rubriks(f.session);
    EXPECT_EQ(f.session.composite_rubriks, (std::vector<std::string>{"Маленькие хитрости", "", "Рефераты"}));
    // A second load after an edit shows only the new contents.
    f.book->find_sheet(layout::kCompositeRubriks)->clear();
    f.book->find_sheet(layout::kCompositeRubriks)->set_value(1, 1, Value::text("Новая"));
    Load_Composite_Rubriks(f.session);
    EXPECT_EQ(f.session.composite_rubriks, std::vector<std::string>{"Новая"});
}

TEST(LoadRubriksTypes, ColumnsBecomeGroupsUpToTheFirstEmptyCell) {
    Fixture f;
    f.add(layout::kRubriksGroups, {{"Наука", "Быт", "Пустая"},
                                   {"Физика", "физика", ""},
                                   {"Химия", "Кухня", ""},
                                   {"Биология", "", ""},
                                   {"", "", ""},
                                   {"Забытая", "", ""}});
    // Row 1 holds one group name per column, and a column's members run down to its first empty
    // cell, so Забытая below the gap is not read. Index 0 is the fixed group Другие рубрики with
    // no members.
    Load_Rubriks_Types(f.session);
    const auto& g = f.session.rubriks_groups;
    ASSERT_EQ(g.size(), 4u);
    EXPECT_EQ(g[0].group_name, "Другие рубрики");
    EXPECT_TRUE(g[0].members.empty());
    EXPECT_EQ(g[1].group_name, "Наука");
    EXPECT_EQ(g[1].members, (std::vector<std::string>{"Биология", "Физика", "Химия"}));  // alphabetical
    EXPECT_FALSE(g[1].has_member("Забытая"));
    EXPECT_EQ(g[2].members, (std::vector<std::string>{"Кухня", "физика"}));
    EXPECT_TRUE(g[2].has_member("ФИЗИКА"));
    EXPECT_EQ(g[3].group_name, "Пустая");
    EXPECT_TRUE(g[3].members.empty());
}

TEST(LoadRubriksTypes, MembersIgnoreCaseAndDuplicates) {
    rubriks_group_element g;
    for (const char* name : {"Физика", "ФИЗИКА", "астрономия", "Ёлки", "Ель", "физика"}) g.add_member(name);
    // A name equal to an earlier one ignoring case is dropped and the first spelling kept; the
    // list is ordered ignoring case.
    EXPECT_EQ(g.members, (std::vector<std::string>{"астрономия", "Ёлки", "Ель", "Физика"}));
    for (const char* name : {"физика", "АСТРОНОМИЯ", "ёлки", "ель"}) EXPECT_TRUE(g.has_member(name)) << name;
    // has_member needs the whole name: a prefix or the empty string does not match.
    for (const char* name : {"Физик", "Химия", ""}) EXPECT_FALSE(g.has_member(name)) << name;
}

TEST(LoadRubriksTypes, SingleCellSheetGivesOneGroupWithoutMembers) {
    Fixture f;
    f.add(layout::kRubriksGroups, {{"Наука"}});
    Load_Rubriks_Types(f.session);
    ASSERT_EQ(f.session.rubriks_groups.size(), 2u);
    EXPECT_EQ(f.session.rubriks_groups[1].group_name, "Наука");
    EXPECT_TRUE(f.session.rubriks_groups[1].members.empty());
}

TEST(ReferenceLists, MissingSheetKeepsThePreviousListAndReportsTheSpreadsheetError) {
    Fixture f;
    f.session.composite_rubriks = {"прежняя"};
    f.session.rubriks_groups.resize(2);
    f.session.rubriks_groups[1].group_name = "прежняя";
    EXPECT_THROW(Load_Composite_Rubriks(f.session), wb::SheetError);
    EXPECT_THROW(Load_Rubriks_Types(f.session), wb::SheetError);
    EXPECT_EQ(f.session.composite_rubriks, std::vector<std::string>{"прежняя"});
    ASSERT_EQ(f.session.rubriks_groups.size(), 2u);
    EXPECT_EQ(f.session.rubriks_groups[1].group_name, "прежняя");

    // With the book itself gone the loader throws StageError instead of the spreadsheet's
    // SheetError.
    f.session.content_book.reset();
    EXPECT_THROW(Load_Rubriks_Types(f.session), StageError);
}

}  // namespace
}  // namespace ogl
