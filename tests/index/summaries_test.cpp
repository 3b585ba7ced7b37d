/*
 * Tests the summary stage. Find_Runs groups equal adjacent cells of one column. The builders read
 * the sorted authors and rubrics sheets back, write their summaries, and build the triplets from
 * the authors summary in turn. Sheets are filled directly here, as the sort would leave them.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "index/summaries.h"

namespace ogl {
namespace {

using test::ContentsBook;
using test::Rows;

TEST(FindRuns, ExactRunsInOnePass) {
    struct Case {
        Rows column;
        std::vector<std::tuple<std::string, int, int>> runs;
    };
    // A run is a maximal stretch of exactly equal cells, letter case included, and empty cells
    // form runs of "" like any value. Each tuple is value, first row (1-based) and row count.
    const Case cases[] = {
        {{{"А"}, {"А"}, {"А"}, {"Б"}}, {{"А", 1, 3}, {"Б", 4, 1}}},
        {{{"А"}}, {{"А", 1, 1}}},
        {{{"а"}, {"А"}, {"а"}}, {{"а", 1, 1}, {"А", 2, 1}, {"а", 3, 1}}},
        {{{""}, {""}, {"А"}}, {{"", 1, 2}, {"А", 3, 1}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The block keeps at least one row, so the empty-column case is a single empty cell, for
        // which no run is expected.
        wb::Block block(std::max<int>(1, static_cast<int>(c.column.size())), 1);
        for (std::size_t r = 0; r < c.column.size(); ++r)
            if (!c.column[r][0].empty()) block.set_text(static_cast<int>(r) + 1, 1, c.column[r][0]);
        std::vector<std::tuple<std::string, int, int>> got;
        for (const SheetRun& run : Find_Runs(block, 1)) got.emplace_back(run.value, run.first_row, run.row_count);
        EXPECT_EQ(got, c.runs) << c.column.size();
    }
}

// "Авторы" as the sort leaves it -> "Авторы (свод)" and "Триплеты".
TEST(Summaries, AuthorsAndTriplets) {
    ContentsBook f({});
    test::fill(f.sheet(layout::kAuthors), {{"А. ПЕТРОВ", "#2"},
                                           {"А. ПЕТРОВ", "#5"},
                                           {"А. ПЕТРОВ", "#9"},
                                           {"Б. ", "#3"},
                                           {"В. ПЕТРЕНКО", "#4"},
                                           {"Г. ЛИ", "#4"},
                                           {"Д. СИДОРОВ", "#7"},
                                           {"Е. ", "#8"}});
    IndexRun run;
    // A summary row's first_row is its row in the authors sheet and its count the run length, e.g.
    // А. ПЕТРОВ on rows 1 to 3 gives 1 and 3; ordering by triplet and surname then puts Г. ЛИ from
    // row 6 first.
    Build_Authors_Summary(f.session, run);
    // A name ending in a blank has an empty surname and triplet; empty cells sort last.
    EXPECT_EQ(test::texts(*f.book, layout::kAuthorsSummary), (Rows{{"Г. ЛИ", "6", "1", "ЛИ", "ЛИ"},
                                                                   {"В. ПЕТРЕНКО", "5", "1", "ПЕТ", "ПЕТРЕНКО"},
                                                                   {"А. ПЕТРОВ", "1", "3", "ПЕТ", "ПЕТРОВ"},
                                                                   {"Д. СИДОРОВ", "7", "1", "СИД", "СИДОРОВ"},
                                                                   {"Б. ", "4", "1", "", ""},
                                                                   {"Е. ", "8", "1", "", ""}}));
    // Triplets read the summary just written: ПЕТ spans its rows 2 and 3, and the two empty
    // triplets form one run at row 5.
    Build_Triplets(f.session, run);
    EXPECT_EQ(test::texts(*f.book, layout::kTriplets),
              (Rows{{"ЛИ", "1", "1", "Л"}, {"ПЕТ", "2", "2", "П"}, {"СИД", "4", "1", "С"}, {"", "5", "2", ""}}));
}

TEST(Summaries, RubriksReloadTheSortedIndexAndClassify) {
    ContentsBook f({{"Наука", "", "t", "1", "", "01", "1999"},
                    {"Наука", "", "t", "1", "", "02", "1999"},
                    {"Наука", "", "t", "1", "", "03", "1999"},
                    {"Наука", "", "t", "1", "", "04", "1999"},
                    {"Наука", "", "t", "1", "", "05", "1999"},
                    {"Наука", "", "t", "1", "", "06", "1999"}});
    // Row 1 has an empty rubric. Rows 2 to 7 are Наука pointing at contents rows 2 to 7, and row 8
    // is Оптика.
    test::fill(f.sheet(layout::kRubriks), {{"", "#3", ""},
                                           {"Наука", "#2", ""},
                                           {"Наука", "#3", ""},
                                           {"Наука", "#4", ""},
                                           {"Наука", "#5", ""},
                                           {"Наука", "#6", ""},
                                           {"Наука", "#7", ""},
                                           {"Оптика", "#2", "Наука"}});
    IndexRun run;
    // Eight slots so contents rows index directly; slot r holds issue 0(r-1) of 1999, e.g. row 2
    // is 1999/01 and row 7 is 1999/06.
    run.articles.resize(8);
    for (int r = 2; r <= 7; ++r) {
        run.articles[static_cast<std::size_t>(r)].year = "1999";
        run.articles[static_cast<std::size_t>(r)].number = "0" + std::to_string(r - 1);
    }
    std::vector<rubriks_group_element> groups(2);
    groups[1].add_member("оптика");
    run.rubriks_groups = &groups;
    Build_Rubriks_Summary(f.session, run);
    // Наука spans six issues of one year, so its type is 1, and оптика in group 1 matches Оптика
    // ignoring case. Group 0 comes first, and within it the empty rubric sorts after Наука.
    EXPECT_EQ(test::texts(*f.book, layout::kRubriksSummary),
              (Rows{{"Наука", "2", "6", "1", "0"}, {"", "1", "1", "0", "0"}, {"Оптика", "8", "1", "0", "1"}}));
    // The index is reloaded from the sheet: 8 rows plus the placeholder, with Оптика last.
    ASSERT_EQ(run.rubriks_index.size(), 9u);
    EXPECT_EQ(run.rubriks_index[8].rubric, "Оптика");
    EXPECT_EQ(run.rubriks_index[8].content_row, 2);
}

TEST(Summaries, NonNumericRowNumberFails) {
    ContentsBook f({});
    test::fill(f.sheet(layout::kRubriks), {{"Наука", "два", ""}});
    IndexRun run;
    // A row cell that is not a number fails with the spreadsheet's SheetError.
    EXPECT_THROW(Build_Rubriks_Summary(f.session, run), wb::SheetError);
}

}  // namespace
}  // namespace ogl
