/*
 * Tests for how rubric paths are matched and how Build_Volume_Tree orders a volume's rows.
 * Match_Rubrik and Rubrik_Rest are checked on texts split at bars. Build_Volume_Tree is given the
 * session's composite rubrics and rows. It is checked through VolumeTree::dump(), the messages it
 * adds to session.errors, and the placed flags it sets on the rows.
 */
#include <gtest/gtest.h>

#include "issue/volume_tree.h"
#include "issue_fixture.h"
#include "session/session.h"

namespace ogl {
namespace {

using test::Row;

TEST(MatchRubrik, FindsPositionAndRest) {
    struct Case {
        const char* rubrics;
        const char* name;
        bool found;
        int position;
        const char* rest;
    };
    // Position counts parts from 1, and the rest joins the other parts with " | ". Empty parts
    // count as parts. The blank cases fix which blanks beside a bar belong to the separator: a
    // part that keeps a blank, such as " Физика", no longer equals the name.
    const Case cases[] = {
        {"Разное", "Разное", true, 1, ""},
        {"Разное", "Наука", false, 0, ""},
        {"Наука | Физика | Оптика", "Физика", true, 2, "Наука | Оптика"},
        {"Наука|Физика", "Физика", true, 2, "Наука"},              // bare bar splits alike
        {"Наука| Физика", "Физика", false, 0, "Наука |  Физика"},  // blank on one side stays
        {"Разное | Наука | Разное", "Разное", true, 3, "Наука"},   // the last equal part wins
        {"Наука | Физика", "Наука | Физика", true, 1, ""},         // whole text
        {"A |  | B", "", true, 2, "A | B"},                        // empty parts count
        {"Разное", "разное", false, 0, ""},                        // case counts
        // A blank belongs to one separator only; bars at either end.
        {"A | | B", "B", false, 0, "A |  |  B"},
        {"A || B", " B", true, 3, "A  | "},
        {"|A", "A", true, 2, ""},
        {" | A", "A", true, 2, ""},
        {"A | B |", "", true, 3, "A | B "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rubrics) + " / " + c.name);
        const RubrikMatch m = Match_Rubrik(c.rubrics, c.name);
        EXPECT_EQ(m.found, c.found);
        EXPECT_EQ(m.position, c.position);
        EXPECT_EQ(Rubrik_Rest(c.rubrics, c.name), c.rest);
    }
}

// Dump lines read "<row index>@<level>". Inside a composite group, "_<rubric>" follows the index
// both for the group's node at level 0 and for its members at level 1.
struct TreeCase {
    const char* name;
    std::vector<std::string> composites;
    std::vector<Row> rows;
    const char* tree;                  // VolumeTree::dump()
    std::vector<std::string> reports;  // messages, in order
};

// Expected texts join rubric, author and title with single blanks inside brackets, so empty fields
// leave double blanks. The mark is the partner's link: а for the main article, д for the
// sub-article, with the same number.
std::string main_missing(const char* mark, const Row& r) {
    return std::string("Нет главной статьи (") + mark + ") для подвёрстки [" + r.rubric + " " + r.author + " " +
           r.title + "] (" + r.link + ")";
}
std::string sub_missing(const char* mark, const Row& r) {
    return std::string("Не найдено ни одной подвёрстки (") + mark + ") для [" + r.rubric + " " + r.author + " " +
           r.title + "] (" + r.link + ")";
}
std::string reused(const Row& r) {
    return "Главная статья имеет уже использованный номер связи " + r.link + " [" + r.rubric + " " + r.author + " " +
           r.title + "] (" + r.link + ")";
}

const Row kMain7{"Наука", "А. ИВАНОВ", "Свет", "10", "а7"};
const Row kSub7{"", "", "Окончание", "40", "д7"};
const Row kSub9{"Быт", "", "Продолжение", "12", "д9"};
const Row kPlain{"Быт", "", "Дача", "20", ""};

std::vector<TreeCase> tree_cases() {
    // Worked example for the first case: the rows are kMain7 (0), kPlain (1) and kSub7 (2). The
    // sub-article moves under its main as "2@1", ahead of the plain row "1@0". A д9 with no а9 is
    // left out of the tree. A reused а7 is reported on each of its rows, and the sub-article
    // appears under each of them.
    return {
        {"main and sub-article", {}, {kMain7, kPlain, kSub7}, "0@0\n2@1\n1@0\n", {}},
        {"missing sub-article", {}, {kMain7, kPlain}, "0@0\n1@0\n", {sub_missing("д7", kMain7)}},
        {"missing main article", {}, {kPlain, kSub9}, "0@0\n", {main_missing("а9", kSub9)}},
        {"reused link number", {}, {kMain7, kMain7, kSub7}, "0@0\n2@1\n1@0\n2@1\n", {reused(kMain7), reused(kMain7)}},
        {"composite group at its first row",
         {"Разное"},
         {{"Наука", "", "a", "1", ""},
          {"Разное", "", "b", "2", ""},
          {"Наука | Разное", "", "c", "3", ""},
          {"Разное", "", "d", "4", ""}},
         "0@0\n1_Разное@0\n1_Разное@1\n2_Разное@1\n3_Разное@1\n",
         {}},
        {"row in two composite rubrics",
         {"Разное", "Рефераты"},
         {{"Рефераты | Разное", "", "a", "1", ""}, {"Рефераты", "", "b", "2", ""}},
         "0_Разное@0\n0_Разное@1\n0_Рефераты@0\n0_Рефераты@1\n1_Рефераты@1\n",
         {}},
        {"main article in a composite rubric takes its sub-article",
         {"Разное"},
         {{"Разное", "", "a", "1", "а3"}, {"", "", "b", "2", "д3"}},
         "0_Разное@0\n0_Разное@1\n1@2\n",
         {}},
        {"empty composite list", {}, {{"Разное", "", "a", "1", ""}, {"", "", "b", "2", ""}}, "0@0\n1@0\n", {}},
        {"empty composite entry names no rubric",
         {""},
         {{"", "", "a", "1", ""}, {"", "", "b", "2", ""}},
         "0@0\n1@0\n",
         {}},
        {"sixth rubric of a path is placed like the others",
         {"Разное"},
         {{"A | B | C | D | E | Разное", "", "a", "1", ""}, {"Разное", "", "b", "2", ""}, {"F", "", "c", "3", ""}},
         "0_Разное@0\n0_Разное@1\n1_Разное@1\n2@0\n",
         {}},
    };
}

// A fresh session for each case keeps one case's reports and flags out of the next case.
TEST(BuildVolumeTree, ShapesAndReports) {
    for (const TreeCase& c : tree_cases()) {
        SCOPED_TRACE(c.name);
        NullUi ui;
        Session s(ui);
        s.composite_rubriks = c.composites;
        s.volume_content = test::make_rows(c.rows);
        const VolumeTree tree = Build_Volume_Tree(s);
        EXPECT_EQ(tree.dump(), c.tree);
        std::vector<std::string> got;
        for (const auto& e : s.errors.entries()) got.push_back(e.message);
        EXPECT_EQ(got, c.reports);
    }
}

// The report's journal field reads "<year>, №<number>" and its page field is the row's page.
TEST(BuildVolumeTree, ReportCarriesYearNumberAndPageOfTheRow) {
    NullUi ui;
    Session s(ui);
    s.volume_content = test::make_rows({{"", "", "t", "17", "д2", "11", "2001"}});
    Build_Volume_Tree(s);
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_EQ(s.errors.entries()[0].journal, "2001, №11");
    EXPECT_EQ(s.errors.entries()[0].page, "17");
}

TEST(BuildVolumeTree, FlagsTellWhatWasPlaced) {
    NullUi ui;
    Session s(ui);
    s.composite_rubriks = {"Разное"};
    s.volume_content = test::make_rows({{"Наука | Разное", "", "a", "1", "а1"}, {"", "", "b", "2", "д1"}});
    const VolumeTree tree = Build_Volume_Tree(s);
    // The main article appears only inside the composite group, and its sub-article follows it at
    // level 2.
    EXPECT_EQ(tree.dump(), "0_Разное@0\n0_Разное@1\n1@2\n");
    EXPECT_TRUE(s.volume_content[0].placed[2]);   // second rubric of the path placed
    EXPECT_FALSE(s.volume_content[0].placed[1]);  // not as an article of its own
    EXPECT_TRUE(s.volume_content[1].placed[0]);   // attached as a sub-article
}

}  // namespace
}  // namespace ogl
