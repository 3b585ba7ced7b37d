/*
 * Runs Initiate_Data on a ContentsBook fixture and checks the workbook it leaves behind: the
 * sorted contents sheet, the per-issue names and issue list, the five derived index sheets, the
 * error log, the save count and the UI status. The cases cover the full build, simple_mode, an
 * empty archive and four failures. These are a reference sheet missing before anything changes, a
 * reading failure before the names are rebuilt, a bad name key partway through, and a failing
 * save. Contents rows start at sheet row 2, so a name shown as "2:3" spans the first two article
 * rows.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "index/initiate_data.h"

namespace ogl {
namespace {

using test::ContentsBook;
using test::Rows;
using Names = std::vector<std::pair<std::string, std::string>>;

// An article row of "Содержание" with only year, issue number and page.
std::vector<std::string> at(const char* year, const char* number, const char* page = "1") {
    // Only year (column 7), issue number (column 6) and page (column 4) vary, and the expected
    // name keys are built as vol_<year>_<number>.
    return {"", "", "статья", page, "", number, year};
}

TEST(InitiateData, IssueRangeNamesAndIssueList) {
    struct Case {
        const char* what;
        Rows rows;
        Names names;
        std::vector<std::string> list;
    };
    // The loop gives each case a stale print name, a stale vol_ name and a stale issue-list entry.
    // None of them shows up in the expected results, so the names are rebuilt from scratch and the
    // list is replaced. In the fourth case, names and list come out in key order: vol_1995_
    // precedes vol_1995_05 although its row 6 lies below. The row with the empty issue number was
    // sorted after 1995/06.
    const Case cases[] = {
        {"two issues, the last of a single row, nothing below",
         {at("1995", "05", "1"), at("1995", "05", "7"), at("1995", "06", "2")},
         {{"vol_1995_05", "2:3"}, {"vol_1995_06", "4:4"}},
         {"1995_05", "1995_06"}},
        {"one article row", {at("2001", "11")}, {{"vol_2001_11", "2:2"}}, {"2001_11"}},
        {"no article row", {}, {}, {}},
        {"double issue, empty issue number, blank rows below",
         {at("1992", "05", "1"),
          at("1992", "05", "2"),
          at("1995", "05"),
          at("1995", "06"),
          at("1995", ""),
          at("1996", "01"),
          {"", "", "забытая строка"},
          {"", "", "ещё одна"},
          {"", "", "после конца"}},
         {{"vol_1992_05", "2:3"},
          {"vol_1995_", "6:6"},
          {"vol_1995_05", "4:4"},
          {"vol_1995_06", "5:5"},
          {"vol_1996_01", "7:7"}},
         {"1992_05", "1995_", "1995_05", "1995_06", "1996_01"}},
    };
    for (const Case& c : cases) {
        ContentsBook f(c.rows);
        f.book->add_name("Печать", "=Содержание!R1C1:R1C3");
        f.book->add_name("vol_2000_01", "=Содержание!R2C1:R9C7");
        f.session.issue_list.add("старый");
        Initiate_Data(f.session);
        EXPECT_EQ(f.names(), c.names) << c.what;
        EXPECT_EQ(f.session.issue_list.items(), c.list) << c.what;
        // An empty archive leaves the list with no selection (-1); otherwise the first issue is
        // selected.
        EXPECT_EQ(f.session.issue_list.selected(), c.list.empty() ? -1 : 0) << c.what;
        // One save per run, even when there is no article to name.
        EXPECT_EQ(f.book->saves, 1) << c.what;
    }
}

TEST(InitiateData, NameReferenceIsR1C1OverColumnsOneToSeven) {
    ContentsBook f({at("1995", "05"), at("1995", "05", "2")});
    Initiate_Data(f.session);
    // name_item is 1-based. The reference covers contents columns 1 to 7 over the issue's rows,
    // while f.names() shows only the row span.
    ASSERT_EQ(f.book->name_count(), 1);
    EXPECT_EQ(f.book->name_item(1).name, "vol_1995_05");
    EXPECT_EQ(f.book->name_item(1).reference, "=Содержание!R2C1:R3C7");
}

TEST(InitiateData, SortsContentsFirst) {
    ContentsBook f({at("1996", "01"), at("1995", "05", "3"), at("1995", "05", "1")});
    Initiate_Data(f.session);
    EXPECT_EQ(f.names(), (Names{{"vol_1995_05", "2:3"}, {"vol_1996_01", "4:4"}}));
    // Index 1 of texts() is sheet row 2, the first article. There the page-1 row has moved above
    // the page-3 row, so the contents are sorted by year, issue and page before any name is made.
    EXPECT_EQ(test::texts(*f.book, layout::kContents)[1][3], "1");
}

// The whole build on a small archive: the five derived sheets as written, the
// error log, and the runs that differ only in letter case.
struct BuildFixture : ContentsBook {
    // Five articles in two 1999 issues on sheet rows 2 to 6. The synonym sheet maps Физика on and
    // then maps the replacement again. The types sheet spells the table type in two letter cases,
    // and the groups sheet has headers in row 1 with one member under each.
    BuildFixture()
        : ContentsBook({
              {"Наука | Физика", "А. ПЕТРОВ и Б. СИДОРОВ", "t1", "1", "", "01", "1999"},
              {"Юмор", "А. Петров", "t2", "5", "", "01", "1999"},
              {"Рефераты", "А. Петров", "t3", "7", "", "01", "1999"},
              {"Наука", "А. ПЕТРОВ, В. ПЕТРЕНКО", "t4", "2", "", "02", "1999"},
              {"Письма", "И. ЛИ", "t5", "3", "", "02", "1999"},
          }) {
        test::fill(sheet(layout::kSinonims), {{"Физика", "Физика и техника"}, {"Физика и техника", "Юмор"}});
        test::fill(sheet(layout::kRubriksTypes), {{"Юмор", "таблица"}, {"Письма", "Таблица"}});
        test::fill(sheet(layout::kRubriksGroups), {{"Естествознание", "Досуг"}, {"наука", "Юмор"}});
        // Left-overs of an earlier build, with a cell further out than anything written now.
        test::fill(sheet(layout::kTriplets), {{"СТАРОЕ", "#1", "#1", "С", "лишнее"}, {"СТАРОЕ"}, {"СТАРОЕ"}});
    }
};

TEST(InitiateData, BuildModeWritesTheDerivedSheets) {
    BuildFixture f;
    Initiate_Data(f.session);

    // Every article adds its authors except the Рефераты one (row 4), whose author cell is
    // skipped. ПЕТРОВ and Петров end up together, ordered by contents row, so the sort compares
    // names ignoring case.
    EXPECT_EQ(test::texts(*f.book, layout::kAuthors), (Rows{{"А. ПЕТРОВ", "2"},
                                                            {"А. Петров", "3"},
                                                            {"А. ПЕТРОВ", "5"},
                                                            {"Б. СИДОРОВ", "2"},
                                                            {"В. ПЕТРЕНКО", "5"},
                                                            {"И. ЛИ", "6"}}));
    // Row 2's path gives Наука and the synonym of Физика with parent Наука; each other article
    // gives one rubric with an empty parent.
    EXPECT_EQ(test::texts(*f.book, layout::kRubriks), (Rows{{"Наука", "2", ""},
                                                            {"Наука", "5", ""},
                                                            {"Письма", "6", ""},
                                                            {"Рефераты", "4", ""},
                                                            {"Физика и техника", "2", "Наука"},
                                                            {"Юмор", "3", ""}}));
    // Case-different names are separate runs; the sort by triplet and surname
    // keeps them in their order.
    EXPECT_EQ(test::texts(*f.book, layout::kAuthorsSummary), (Rows{{"И. ЛИ", "6", "1", "ЛИ", "ЛИ"},
                                                                   {"В. ПЕТРЕНКО", "5", "1", "ПЕТ", "ПЕТРЕНКО"},
                                                                   {"А. ПЕТРОВ", "1", "1", "ПЕТ", "ПЕТРОВ"},
                                                                   {"А. Петров", "2", "1", "Пет", "Петров"},
                                                                   {"А. ПЕТРОВ", "3", "1", "ПЕТ", "ПЕТРОВ"},
                                                                   {"Б. СИДОРОВ", "4", "1", "СИД", "СИДОРОВ"}}));
    // Triplets are runs over column 4 of the authors summary: ПЕТ covers summary rows 2 and 3,
    // then the case-different Пет at row 4 breaks it, so ПЕТ starts again at row 5. Column 4 here
    // is the first letter; the stale fifth column and extra rows are gone.
    EXPECT_EQ(test::texts(*f.book, layout::kTriplets), (Rows{{"ЛИ", "1", "1", "Л"},
                                                             {"ПЕТ", "2", "2", "П"},
                                                             {"Пет", "4", "1", "П"},
                                                             {"ПЕТ", "5", "1", "П"},
                                                             {"СИД", "6", "1", "С"}}));
    // Group order first, then rubric. "Физика и техника" is classified under
    // its replacement "Юмор" (a table, group 2) but keeps its stored name.
    EXPECT_EQ(test::texts(*f.book, layout::kRubriksSummary), (Rows{{"Письма", "3", "1", "0", "0"},
                                                                   {"Рефераты", "4", "1", "0", "0"},
                                                                   {"Наука", "1", "2", "0", "1"},
                                                                   {"Физика и техника", "5", "1", "1", "2"},
                                                                   {"Юмор", "6", "1", "1", "2"}}));

    // In the rubric summary above, column 4 is 1 only for Юмор, typed in lower case, and for its
    // synonym source. Письма, typed with a capital, gets 0. Наука joins group 1 through the
    // lower-case member наука and so sorts between groups 0 and 2.
    const auto& log = f.session.errors.entries();
    // Only rows 3 and 6 are logged, each with the issue as "year, №number" and its page. The
    // Рефераты row's lower-case name is never checked because its authors are skipped.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].journal, "1999, №01");
    EXPECT_EQ(log[0].page, "5");
    EXPECT_EQ(log[0].message, "Некорректное имя автора - \"А. Петров\"");
    EXPECT_EQ(log[1].journal, "1999, №02");
    EXPECT_EQ(log[1].page, "3");
    EXPECT_EQ(log[1].message, "Некорректное имя автора - \"И. ЛИ\"");

    // Rows 2 to 4 are the three 1999/01 articles, rows 5 and 6 the 1999/02 ones.
    EXPECT_EQ(f.names(), (Names{{"vol_1999_01", "2:4"}, {"vol_1999_02", "5:6"}}));
    EXPECT_EQ(f.book->saves, 1);
    EXPECT_EQ(f.ui.statuses.back(), "Готово");
    EXPECT_EQ(f.ui.global_steps, 14);
}

TEST(InitiateData, ErrorIsReportedOncePerRow) {
    ContentsBook f({{"", "А. Петров и Б. Сидоров, J. SMITH", "t", "9", "", "03", "2000"}});
    Initiate_Data(f.session);
    ASSERT_EQ(f.session.errors.size(), 1u);
    // All three parts are bad, yet the row is logged once, quoting the whole author cell, and all
    // three parts are still written to the authors sheet.
    EXPECT_EQ(f.session.errors.entries()[0].message, "Некорректное имя автора - \"А. Петров и Б. Сидоров, J. SMITH\"");
    EXPECT_EQ(test::texts(*f.book, layout::kAuthors).size(), 3u);
}

TEST(InitiateData, EmptyIndexesLeaveTheirSheetsEmpty) {
    // No author and no rubric anywhere: nothing to write, and no made-up summary row.
    ContentsBook f({at("1995", "05")});
    Initiate_Data(f.session);
    for (const char* name :
         {layout::kAuthors, layout::kRubriks, layout::kAuthorsSummary, layout::kRubriksSummary, layout::kTriplets})
        EXPECT_TRUE(test::texts(*f.book, name).empty()) << name;
    // The row still gets its issue name though it indexes nothing.
    EXPECT_EQ(f.names(), (Names{{"vol_1995_05", "2:2"}}));
    EXPECT_EQ(f.book->saves, 1);
}

TEST(InitiateData, CheckModeTouchesOnlyContentsAndNames) {
    // Built without the synonym sheet: check mode runs without it, while the build fails without
    // it (next test).
    ContentsBook f(
        {{"Наука", "А. Петров", "t", "3", "", "05", "1995"}, {"Наука", "А. Петров", "t", "1", "", "05", "1995"}},
        /*with_sinonims=*/false);
    f.session.simple_mode = true;
    const Rows stale{{"старое", "#1"}};
    for (const char* name : {layout::kAuthors, layout::kRubriks, layout::kAuthorsSummary, layout::kTriplets})
        test::fill(f.sheet(name), stale);
    // Left unsorted on purpose: check mode does not sort it.
    test::fill(f.sheet(layout::kRubriksSummary), {{"Б", "#1", "#1", "#0", "#2"}, {"А", "#1", "#1", "#0", "#1"}});
    f.book->add_name("Печать", "=Содержание!R1C1:R1C3");

    Initiate_Data(f.session);
    EXPECT_EQ(f.names(), (Names{{"vol_1995_05", "2:3"}}));
    EXPECT_EQ(test::texts(*f.book, layout::kContents)[1][3], "1");
    for (const char* name : {layout::kAuthors, layout::kRubriks, layout::kAuthorsSummary, layout::kTriplets})
        EXPECT_EQ(test::texts(*f.book, name), (Rows{{"старое", "1"}})) << name;
    EXPECT_EQ(test::texts(*f.book, layout::kRubriksSummary)[0][0], "Б");
    // No author check in this mode, although "А. Петров" would be logged by a build.
    EXPECT_TRUE(f.session.errors.empty());
    EXPECT_EQ(f.book->saves, 1);
    EXPECT_EQ(f.ui.global_steps, 4);
}

// Without the synonym data the build throws after clearing the authors sheet but before touching
// names or the issue list, and it never saves.
TEST(InitiateData, FailureBeforeTheNamesSavesNothing) {
    ContentsBook f({{"Наука", "А. ПЕТРОВ", "t", "1", "", "05", "1995"}}, /*with_sinonims=*/false);
    test::fill(f.sheet(layout::kAuthors), {{"старое", "#1"}});
    f.book->add_name("vol_2000_01", "=Содержание!R2C1:R2C7");
    f.session.issue_list.add("2000_01");
    try {
        Initiate_Data(f.session);
        FAIL() << "no error";
    } catch (const StageError& e) {
        EXPECT_STREQ(e.what(), "Не могу прочитать данные!");
    }
    EXPECT_EQ(f.names(), (Names{{"vol_2000_01", "2:2"}}));
    EXPECT_EQ(f.session.issue_list.items(), std::vector<std::string>{"2000_01"});
    EXPECT_TRUE(test::texts(*f.book, layout::kAuthors).empty());  // already cleared in the open workbook
    EXPECT_EQ(f.book->saves, 0);
}

TEST(InitiateData, FailureInsideSavesWhatWasDoneThenReports) {
    // A year with a blank makes a key no spreadsheet accepts as a name.
    ContentsBook f({at("1996", "02"), at("1996", "01"), at("19 97", "01")});
    f.book->add_name("Печать", "=Содержание!R1C1:R1C3");
    try {
        Initiate_Data(f.session);
        FAIL() << "no error";
    } catch (const StageError& e) {
        EXPECT_STREQ(e.what(), "Не могу прочитать данные!");
    }
    // The bad key sorts last (row 4), so the two valid names are made first. The workbook is saved
    // with them and the status reaches "Готово" before the error comes out. The issue list holds
    // the valid issues with no selection.
    EXPECT_EQ(f.book->saves, 1);
    EXPECT_EQ(f.names(), (Names{{"vol_1996_01", "2:2"}, {"vol_1996_02", "3:3"}}));
    EXPECT_EQ(f.session.issue_list.items(), (std::vector<std::string>{"1996_01", "1996_02"}));
    EXPECT_EQ(f.session.issue_list.selected(), -1);
    EXPECT_EQ(f.ui.statuses.back(), "Готово");
}

TEST(InitiateData, FailingSaveIsReported) {
    ContentsBook f({at("1995", "05")});
    f.book->fail_save = true;
    EXPECT_THROW(Initiate_Data(f.session), StageError);
    // A failing save surfaces as StageError, and the status never reaches "Готово".
    EXPECT_NE(f.ui.statuses.back(), "Готово");
}

TEST(InitiateData, ReferenceSheetErrorsComeFirstAndChangeNothing) {
    ContentsBook f({at("1995", "05")});
    f.book->sheets().erase(f.book->sheets().begin() + 8);  // "Группы рубрик"
    // Confirms that index 8 really held the groups sheet, so a change in the fixture's sheet order
    // fails here instead of silently testing another sheet.
    ASSERT_EQ(f.book->find_sheet(layout::kRubriksGroups), nullptr);
    f.book->add_name("Печать", "=Содержание!R1C1:R1C3");
    EXPECT_THROW(Initiate_Data(f.session), wb::SheetError);
    // Reference sheets are read before anything is cleared or renamed: the old name survives and
    // nothing is saved.
    EXPECT_EQ(f.names(), (Names{{"Печать", "1:1"}}));
    EXPECT_EQ(f.book->saves, 0);
}

TEST(InitiateData, WithoutAWorkbookNothingHappens) {
    test::StepCountingUi ui;
    Session session(ui);
    // With no content_book set, Initiate_Data returns without even a status message.
    EXPECT_NO_THROW(Initiate_Data(session));
    EXPECT_TRUE(ui.statuses.empty());
}

}  // namespace
}  // namespace ogl
