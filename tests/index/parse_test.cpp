/*
 * Tests the parsing helpers on a bare IndexRun. They split an author cell into checked entries,
 * check a single author name, take Last_Word, split a rubric path with synonyms and parent paths,
 * look up rubric types, decide when a rubric shows as a table and find a rubric's group. The index
 * vectors of a fresh IndexRun start with a placeholder at index 0, so the loops here start at 1.
 */
#include <gtest/gtest.h>

#include "index/parse.h"

namespace ogl {
namespace {

// Skips the placeholder at index 0 and returns author texts in the order they were appended.
std::vector<std::string> authors_of(const IndexRun& run) {
    std::vector<std::string> out;
    for (std::size_t i = 1; i < run.authors_index.size(); ++i) out.push_back(run.authors_index[i].author);
    return out;
}

TEST(IndexAuthors, CutsFiltersAndAnswers) {
    struct Case {
        const char* path;
        const char* authors;
        std::vector<std::string> entries;
        bool good;
    };
    // Parts are cut at " и ", " И ", ", " and "@", but not at a comma with no blank after it. A
    // part is dropped when it starts like an institution or is "и др.", and an editor credit gives
    // no entry. The last four path cases show exact paths that make Index_Authors skip the cell
    // and answer yes even for bad names.
    const Case cases[] = {
        {"", "А. ПЕТРОВ и Б. СИДОРОВ", {"А. ПЕТРОВ", "Б. СИДОРОВ"}, true},
        {"", "А. ПЕТРОВ И Б. СИДОРОВ", {"А. ПЕТРОВ", "Б. СИДОРОВ"}, true},
        {"", "А. ПЕТРОВ, В. ИВАНОВ и Б. СИДОРОВ", {"А. ПЕТРОВ", "В. ИВАНОВ", "Б. СИДОРОВ"}, true},
        {"", "А. ПЕТРОВ, Институт физики Академии наук", {"А. ПЕТРОВ"}, true},
        {"", "А. ПЕТРОВ, Государственный музей", {"А. ПЕТРОВ"}, true},
        {"", "А. ПЕТРОВ, Институт Украины", {"А. ПЕТРОВ"}, true},
        {"", "А. ПЕТРОВ и др.", {"А. ПЕТРОВ"}, true},
        {"", "под ред. А. ПЕТРОВА", {}, true},
        {"", "А. Петров", {"А. Петров"}, false},
        {"", "И. ЛИ", {"И. ЛИ"}, false},
        {"", "J. SMITH", {"J. SMITH"}, false},
        {"", "А. ПЕТРОВ,Б. СИДОРОВ", {"А. ПЕТРОВ,Б. СИДОРОВ"}, false},
        // A bad name is indexed all the same; one bad part makes the answer no.
        {"", "А. Петров и Б. СИДОРОВ", {"А. Петров", "Б. СИДОРОВ"}, false},
        // An "@" in the text cuts too; empty parts are dropped, parts are not trimmed.
        {"", "А. ПЕТРОВ@Б. СИДОРОВ", {"А. ПЕТРОВ", "Б. СИДОРОВ"}, true},
        {"", ", А. ПЕТРОВ, , Б. СИДОРОВ", {"А. ПЕТРОВ", "Б. СИДОРОВ"}, true},
        {"", "А. ПЕТРОВ и  Б. СИДОРОВ", {"А. ПЕТРОВ", " Б. СИДОРОВ"}, true},
        {"", "ПЕТРОВ-ВОДКИН", {"ПЕТРОВ-ВОДКИН"}, true},
        {"", "Д'АРТАНЬЯН и Ё. ЁЛКИН", {"Д'АРТАНЬЯН", "Ё. ЁЛКИН"}, true},
        // A digit or sign as the first character stays (unchanged by upper-casing) and then fails.
        {"", "1. ПЕТРОВ", {"1. ПЕТРОВ"}, false},
        {"", "", {}, true},
        {"Рефераты | Физика", "а. петров", {}, true},
        {"Наука | Вкладка", "А. Петров", {}, true},
        {"Обложка", "А. Петров", {}, true},
        // The rubric test is exact: letter case counts.
        {"рефераты", "А. Петров", {"А. Петров"}, false},
    };
    for (const Case& c : cases) {
        IndexRun run;
        // 9 is the contents row that every entry must carry.
        EXPECT_EQ(Index_Authors(run, c.path, c.authors, 9), c.good) << c.authors;
        EXPECT_EQ(authors_of(run), c.entries) << c.authors;
        for (std::size_t i = 1; i < run.authors_index.size(); ++i) EXPECT_EQ(run.authors_index[i].content_row, 9);
    }
}

TEST(IndexAuthors, AppendsAfterEarlierRows) {
    IndexRun run;
    Index_Authors(run, "", "А. ПЕТРОВ и Б. СИДОРОВ", 12);
    Index_Authors(run, "", "В. ИВАНОВ", 13);
    // Size 4 for three authors because index 0 is the placeholder; the second call appended after
    // the first call's entries.
    ASSERT_EQ(run.authors_index.size(), 4u);
    EXPECT_EQ(run.authors_index[2].content_row, 12);
    EXPECT_EQ(run.authors_index[3].author, "В. ИВАНОВ");
    EXPECT_EQ(run.authors_index[3].content_row, 13);
}

TEST(CheckAuthorName, ByteClassesAndSurname) {
    struct Case {
        const char* name;
        bool good;
    };
    // Accepted: capital Cyrillic surnames with Ё, hyphen or apostrophe, after initials written as
    // letter, dot and blank. Rejected: lower-case surname letters, a Latin look-alike, no blank
    // after the dot, trailing characters, the empty string and a two-letter surname, while three
    // letters pass. A lower-case ё initial passes, unlike other lower-case letters.
    const Case cases[] = {
        {"А. Б. ПЕТРОВ", true}, {"ПЕТРОВ-ВОДКИН", true}, {"ЁЖИКОВ", true},
        {"О'КОННОР", true},     {"ПЕТ", true},           {"А. Петров", false},
        {"И. ЛИ", false},       {"J. SMITH", false},     {"А. ПЕТРОВ (мл.)", false},
        {"А. ПЕТРОВ.", false},  {"А. ПЕТРОВ ", false},   {"", false},
        {"ё. ПЕТРОВ", true},    {"А.ПЕТРОВ", false},     {"А. ПЕТРOВ", false},  // Latin O
    };
    for (const Case& c : cases) EXPECT_EQ(Check_Author_Name(c.name), c.good) << c.name;
}

TEST(LastWord, AfterTheLastBlank) {
    const std::pair<const char*, const char*> cases[] = {
        {"А. Б. ПЕТРОВ", "ПЕТРОВ"}, {"ПЕТРОВ", "ПЕТРОВ"}, {"", ""}, {"А. ", ""}, {" Я", "Я"},
    };
    // Empty when the text ends in a blank, the whole text when it has none.
    for (const auto& [text, word] : cases) EXPECT_EQ(Last_Word(text), word) << text;
}

TEST(IndexRubriks, PartsSynonymsAndParentPaths) {
    struct Entry {
        std::string rubric;
        std::string parent;
    };
    struct Case {
        const char* path;
        std::vector<Entry> entries;
    };
    // Paths are cut at " | " and "@" but not at a bare "|". Each part is looked up once: the first
    // synonym wins, so "второе" is never used, and Химия becomes Физика but not Физика и техника.
    // The parent path joins the earlier parts with " | " as written, before replacement. Empty
    // parts are kept, unlike empty author parts.
    const Case cases[] = {
        {"Наука | Физика | Оптика", {{"Наука", ""}, {"Физика и техника", "Наука"}, {"Оптика", "Наука | Физика"}}},
        {"Наука | Физика", {{"Наука", ""}, {"Физика и техника", "Наука"}}},
        {"", {}},
        {"Наука |  | Оптика", {{"Наука", ""}, {"", "Наука"}, {"Оптика", "Наука | "}}},
        // An empty first part: the parent path of the next one has no separator in front.
        {" | Физика | Оптика", {{"", ""}, {"Физика и техника", ""}, {"Оптика", "Физика"}}},
        {"Наука@Оптика", {{"Наука", ""}, {"Оптика", "Наука"}}},
        {"Наука|Оптика", {{"Наука|Оптика", ""}}},
        // The replacement is applied once.
        {"Химия", {{"Физика", ""}}},
    };
    for (const Case& c : cases) {
        IndexRun run;
        // A duplicate key and a chain, to show that the first match wins and a replacement is
        // applied once.
        run.sinonims.push_back({"Физика", "Физика и техника"});
        run.sinonims.push_back({"Физика", "второе"});
        run.sinonims.push_back({"Химия", "Физика"});
        Index_Rubriks(run, c.path, 7);
        // One more than the entries, for the placeholder at index 0.
        ASSERT_EQ(run.rubriks_index.size(), c.entries.size() + 1) << c.path;
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(run.rubriks_index[i + 1].rubric, c.entries[i].rubric) << c.path;
            EXPECT_EQ(run.rubriks_index[i + 1].parent_path, c.entries[i].parent) << c.path;
            EXPECT_EQ(run.rubriks_index[i + 1].content_row, 7);
        }
    }
}

TEST(FindRubrikType, FirstExactEntryOrDefault) {
    IndexRun run;
    run.rubriks_types.push_back({"Юмор", 1});
    run.rubriks_types.push_back({"Юмор", 0});
    run.rubriks_types.push_back({"Письма", 0});
    // The first exact match wins (1, not the later 0); an unlisted or differently cased name gets
    // the default passed as the second argument.
    EXPECT_EQ(Find_Rubrik_Type(run, 0, "Юмор"), 1);
    EXPECT_EQ(Find_Rubrik_Type(run, 1, "Письма"), 0);
    EXPECT_EQ(Find_Rubrik_Type(run, 1, "юмор"), 1);  // not listed: the default
    EXPECT_EQ(Find_Rubrik_Type(run, 1, ""), 0);
}

// A rubric's display type from the issues its rows of "Рубрики" point at.
TEST(RubrikDisplayType, SixIssuesInOneYearMakeATable) {
    struct Issue {
        const char* year;
        const char* number;
    };
    struct Case {
        const char* name;
        std::vector<Issue> issues;
        int type;
    };
    // A listed type decides: Юмор is 1 with one issue, Письма 0 with six. Otherwise six distinct
    // issues in one year make 1. Ten issues split 5 and 5 over two years give 0, and a repeated
    // issue counts once. Years outside the archive span and numbers such as 13, x or empty are not
    // counted.
    const Case cases[] = {
        {"Наука", {{"1999", "01"}, {"1999", "02"}, {"1999", "03"}, {"1999", "04"}, {"1999", "05"}, {"1999", "06"}}, 1},
        {"Наука",
         {{"1998", "01"},
          {"1998", "02"},
          {"1998", "03"},
          {"1998", "04"},
          {"1998", "05"},
          {"1999", "01"},
          {"1999", "02"},
          {"1999", "03"},
          {"1999", "04"},
          {"1999", "05"}},
         0},
        // The same issue twice counts once.
        {"Наука", {{"1999", "01"}, {"1999", "01"}, {"1999", "02"}, {"1999", "03"}, {"1999", "04"}, {"1999", "05"}}, 0},
        // Outside the archive span or not numbers: ignored.
        {"Наука", {{"1989", "01"}, {"1989", "02"}, {"1989", "03"}, {"1989", "04"}, {"1989", "05"}, {"1989", "06"}}, 0},
        {"Наука",
         {{"1999", "01"},
          {"1999", "02"},
          {"1999", "03"},
          {"1999", "04"},
          {"1999", "05"},
          {"1999", "13"},
          {"1999", "x"},
          {"1999", ""}},
         0},
        {"Юмор", {{"1999", "01"}}, 1},
        {"Письма", {{"1999", "01"}, {"1999", "02"}, {"1999", "03"}, {"1999", "04"}, {"1999", "05"}, {"1999", "06"}}, 0},
    };
    for (const Case& c : cases) {
        IndexRun run;
        run.rubriks_types.push_back({"Юмор", 1});
        run.rubriks_types.push_back({"Письма", 0});
        // One unrelated row before the span, so that first_row is not 1.
        run.articles.push_back(TMyContent{});
        // rubriks_index[1] is this unrelated row, so Наука starts at index 2, matching first_row
        // of its summary entry; its content rows are articles 1 onward.
        run.rubriks_index.push_back({"Другая", 1, ""});
        for (const Issue& issue : c.issues) {
            TMyContent a;
            a.year = issue.year;
            a.number = issue.number;
            run.articles.push_back(a);
            run.rubriks_index.push_back({"Наука", static_cast<int>(run.articles.size() - 1), ""});
        }
        run.rubriks_summary.push_back({"Другая", 1, 1, 0, 0, 0});
        run.rubriks_summary.push_back({"Наука", 2, static_cast<int>(c.issues.size()), 0, 0, 0});
        // 2 selects the Наука summary entry, whose first_row and count cover the Наука index rows.
        EXPECT_EQ(Rubrik_Display_Type(run, 2, c.name), c.type) << c.name << " " << c.issues.size();
    }
}

// Group 0 is skipped, the leftmost group holding the name (compared ignoring case) wins, and no
// match gives 0. The IndexRun overload gives 0 while rubriks_groups is null and searches the
// pointed-to vector once set.
TEST(FindRubrikGroup, LeftmostGroupIgnoringCase) {
    std::vector<rubriks_group_element> groups(3);
    groups[0].add_member("Физика");  // group 0 is never searched
    groups[1].add_member("Физика");
    groups[2].add_member("физика");
    groups[2].add_member("Кухня");
    EXPECT_EQ(Find_Rubrik_Group(groups, "ФИЗИКА"), 1);
    EXPECT_EQ(Find_Rubrik_Group(groups, "кухня"), 2);
    EXPECT_EQ(Find_Rubrik_Group(groups, "Химия"), 0);
    EXPECT_EQ(Find_Rubrik_Group(std::vector<rubriks_group_element>{}, "Физика"), 0);
    IndexRun run;
    EXPECT_EQ(Find_Rubrik_Group(run, "Физика"), 0);
    run.rubriks_groups = &groups;
    EXPECT_EQ(Find_Rubrik_Group(run, "Физика"), 1);
}

}  // namespace
}  // namespace ogl
