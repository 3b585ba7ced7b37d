/*
 * Tests Entry_Text, which turns one contents row into a line of an issue page. After the row it
 * takes the composite rubric of the node, the node's level, whether to colour with font tags and
 * whether to use the checking format. Rows hold rubric, author, title, page and the field shown
 * after "связь".
 */
#include <gtest/gtest.h>

#include "issue/volume_page.h"
#include "issue_fixture.h"

namespace ogl {
namespace {

// One reader case with its expected coloured and plain outputs.
struct EntryCase {
    const char* group;  // composite rubric of the node; "" outside one
    int level;
    const char* rubric;
    const char* author;
    const char* title;
    const char* coloured;
    const char* plain;
};

// The reader formats: every combination of group, rubric, author and title.
const EntryCase kReaderCases[] = {
    {"Разное", 0, "Наука | Разное", "А. ИВАНОВ", "Свет", "[<font color=blue>Разное</font>]", "[Разное]"},
    {"Разное", 1, "Наука | Разное", "", "", "[<font color=blue>Наука</font>]", "[Наука]"},
    {"Разное", 1, "Наука | Разное", "", "Свет", "[<font color=blue>Наука</font>] — Свет", "[Наука] — Свет"},
    {"Разное", 1, "Наука | Разное", "А. ИВАНОВ", "",
     "[<font color=blue>Наука</font>] (<font color=green>А. ИВАНОВ</font>)", "[Наука] — А. ИВАНОВ"},
    {"Разное", 1, "Наука | Разное", "А. ИВАНОВ", "Свет",
     "[<font color=blue>Наука</font>] (<font color=green>А. ИВАНОВ</font>) — Свет", "[Наука] — А. ИВАНОВ — Свет"},
    {"Разное", 1, "Разное", "", "", "Разное", "Разное"},
    {"Разное", 1, "Разное", "", "Свет", "Свет", "Свет"},
    {"Разное", 1, "Разное", "А. ИВАНОВ", "", "(<font color=green>А. ИВАНОВ</font>)", "А. ИВАНОВ"},
    {"Разное", 1, "Разное", "А. ИВАНОВ", "Свет", "(<font color=green>А. ИВАНОВ</font>) — Свет", "А. ИВАНОВ — Свет"},
    {"", 0, "", "", "", "-=*=-", "-=*=-"},
    {"", 0, "", "", "Свет", "Свет", "Свет"},
    {"", 0, "", "А. ИВАНОВ", "", "(<font color=green>А. ИВАНОВ</font>)", "А. ИВАНОВ"},
    {"", 1, "", "А. ИВАНОВ", "Свет", "(<font color=green>А. ИВАНОВ</font>) — Свет", "А. ИВАНОВ — Свет"},
    {"", 0, "Наука", "", "", "[<font color=blue>Наука</font>]", "[Наука]"},
    {"", 0, "Наука", "", "Свет", "[<font color=blue>Наука</font>] — Свет", "[Наука] — Свет"},
    {"", 0, "Наука", "А. ИВАНОВ", "", "(<font color=green>А. ИВАНОВ</font>)", "А. ИВАНОВ"},
    {"", 2, "Наука", "А. ИВАНОВ", "Свет", "(<font color=green>А. ИВАНОВ</font>) — Свет", "А. ИВАНОВ — Свет"},
};

// Inside a composite rubric, level 0 shows only the group, and deeper levels show the path part
// before the group. A rubric equal to the group is dropped unless nothing else is left. Outside
// one, the rubric shows only without an author, the level does not matter, and an empty row gives
// "-=*=-". Coloured output puts the author in parentheses; plain output joins parts with " — ".
TEST(EntryText, ReaderFormats) {
    for (const EntryCase& c : kReaderCases) {
        SCOPED_TRACE(std::string(c.group) + "/" + std::to_string(c.level) + "/" + c.rubric + "/" + c.author + "/" +
                     c.title);
        const auto rows = test::make_rows({{c.rubric, c.author, c.title, "12", "а1"}});
        EXPECT_EQ(Entry_Text(rows[0], c.group, c.level, true, false), c.coloured);
        EXPECT_EQ(Entry_Text(rows[0], c.group, c.level, false, false), c.plain);
    }
}

TEST(EntryText, CheckingFormatShowsEveryField) {
    struct Case {
        const char* group;
        int level;
        test::Row row;
        const char* text;
    };
    // Checking ignores the colour flag. A group at level 0 is marked as composite. Otherwise the
    // full rubric path, author, title, page and, when set, the last field in red are shown. A row
    // with no rubric, author or title reads "нет информации".
    const Case cases[] = {
        {"Разное", 0, {"Разное", "А. ИВАНОВ", "Свет", "12", ""}, "[Разное] <font color=red> - сборная рубрика</font>"},
        {"Разное",
         1,
         {"Наука | Разное", "А. ИВАНОВ", "Свет", "12", "а7"},
         "[<font color=blue>Наука | Разное</font>] (<font color=green>А. ИВАНОВ</font>) — Свет "
         "(стр. 12, связь \"<font color=red>а7</font>\")"},
        {"", 0, {"", "", "Свет", "3", ""}, "Свет (стр. 3)"},
        {"",
         1,
         {"", "", "", "40", "д7"},
         "<font color=blue><i>нет информации</i></font> (стр. 40, связь \"<font color=red>д7</font>\")"},
        {"", 0, {"", "", "", "5", ""}, "<font color=blue><i>нет информации</i></font> (стр. 5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto rows = test::make_rows({c.row});
        // The same text in both forms of the page.
        EXPECT_EQ(Entry_Text(rows[0], c.group, c.level, false, true), c.text);
        EXPECT_EQ(Entry_Text(rows[0], c.group, c.level, true, true), c.text);
    }
}

TEST(EntryText, DashIsTheCodePageEmDashAndTextsAreNotEscaped) {
    const auto rows = test::make_rows({{"", "A & B", "<i>x</i> 100%", "1", ""}});
    const std::string text = Entry_Text(rows[0], "", 0, false, false);
    // Byte 0x97 is the em dash in the Windows code pages; author and title go in as they are,
    // without HTML escaping.
    EXPECT_EQ(text, "A & B \x97 <i>x</i> 100%");
}

}  // namespace
}  // namespace ogl
