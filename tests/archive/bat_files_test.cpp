/*
 * Checks how the archive build makes its batch scripts. It covers the folder check that decides
 * whether automatic DJVU conversion can work, the sed pattern that strips the folder prefix from
 * extracted links, and the four scripts built from a folder and a list of issue keys. Expected
 * script texts are kept here line by line and joined with CR LF through crlf, so a changed
 * generated line must change here too. The last tests run Create_Bat_Files on a real temporary
 * folder, where unsafe keys reach the error log and an unsafe folder raises a warning.
 */
#include <gtest/gtest.h>

#include "archive/bat_files.h"
#include "common/cp1251.h"
#include "fixture.h"

namespace ogl {
namespace {

using test::crlf;

// Latin letters, digits, dash, underscore, dot and both kinds of slash pass; a space or any of the
// listed Cyrillic letters makes the folder unsafe.
TEST(BatFiles, PathSafety) {
    struct Case {
        std::string folder;
        bool safe;
    };
    const Case cases[] = {
        {"D:\\arch\\", true},
        {"/home/ed/archive-2005_v1.2/", true},
        {"C:\\Мои документы\\", false},
        {"C:\\a b\\", false},
        {"C:\\Ж\\", false},
        {"C:\\ё\\", false},
        {"C:\\Ё\\", false},
        {"C:\\я\\", false},
        {"C:\\\xAF\\", true},  // "Ї" lies outside the letters the converter chokes on
    };
    for (const auto& c : cases) EXPECT_EQ(Is_Path_Safe(c.folder), c.safe) << c.folder;
}

TEST(BatFiles, SedPatternFromFolder) {
    EXPECT_EQ(sed_pattern("C:\\arch\\"), "..\\/file:\\/\\/\\/C|\\/arch\\/");
    EXPECT_EQ(sed_pattern("/srv/a/"), "..\\/file:\\/\\/\\/\\/srv\\/a\\/");
}

const char* const kInsertOne[] = {
    "@echo off",
    "echo Inserting bookmarks into %1\\%2.djvu",
    "bookmark.exe \"bookmarks\\%2.htm\" \"%1\\%2.djvu\"",
    "del \"%1\\%2.djvu\"",
    "ren \"%1\\%2.new.djvu\" \"%2.djvu\"",
};

const char* const kDoAll[] = {
    "@call !process_one.bat all_authors",
    "@call !process_one.bat all_rubriks",
    "@call !process_one.bat all_content",
    "@call !insert_bookmarks.bat",
};

// Expected text of !process_one.bat: the folder goes into the pdftodjvu input and output paths and
// the pattern into the sed substitution; every other line is fixed.
std::vector<std::string> process_one(const std::string& folder, const std::string& pattern) {
    return {
        "@ECHO OFF",
        "echo Converting PDF to DJVU...",
        "\"pdftodjvu.exe\" --dpi=300 --threshold-level=80 --fg-quality=quasilossless --bg-subsample=3 --quality=75 "
        "--words --convert-links --fgbg-sep --fg-colors=256 --fg-image-colors=40 --pages-per-dict=20 --force "
        "--profile=clean300 --ignore-color-profiles \"" +
            folder + "%1.pdf\" \"" + folder + "%1.djvu\"",
        "echo Extracting links from DJVU...",
        "djvused.exe \"%1.djvu\" -e output-ant > \"%1.txt\"",
        "echo Correcting links...",
        "sed -e \"s/" + pattern + "//\" \"%1.txt\" > \"%1.temp.txt\"",
        "echo Inserting links into DJVU...",
        "djvused.exe \"%1.djvu\" -f \"%1.temp.txt\" -s",
        "echo Inserting bookmarks into DJVU...",
        "bookmark.exe all_bookmarks.htm %1.djvu",
        "del \"%1.djvu\"",
        "ren \"%1.new.djvu\" \"%1.djvu\"",
        "echo Deleting temporary files...",
        "del \"%1.txt\"",
        "del \"%1.temp.txt\"",
        "echo %1.djvu is ready.",
    };
}

TEST(BatFiles, ScriptsForAWindowsFolder) {
    const BatScripts s = make_bat_scripts("C:\\arch\\", {"1992_05", "1995_07"});
    // Only the first key changes: 1992_05 is written as 1992_05_06 while 1995_07 stays; in each
    // case here the first argument is the key's first four characters.
    EXPECT_EQ(s.insert_bookmarks.text(),
              crlf({"@call !insert_one.bat 1992 1992_05_06", "@call !insert_one.bat 1995 1995_07"}));
    EXPECT_EQ(s.insert_one.text(), crlf({std::begin(kInsertOne), std::end(kInsertOne)}));
    EXPECT_EQ(s.do_all.text(), crlf({std::begin(kDoAll), std::end(kDoAll)}));
    EXPECT_EQ(s.process_one.text(), crlf(process_one("C:\\arch\\", "..\\/file:\\/\\/\\/C|\\/arch\\/")));
    EXPECT_TRUE(s.unsafe_keys.empty());
}

// Keys holding &, |, a space or backslashes are listed in input order in unsafe_keys and get no
// line; Cyrillic letters, dash and dot pass, so Ёж_1-2.x yields Ёж_1 as its first argument.
TEST(BatFiles, KeysThatCouldRunCommandsAreLeftOut) {
    const BatScripts s =
        make_bat_scripts("C:\\a\\", {"1995&del", "1996_01", "..\\..", "1997 02", "Ёж_1-2.x", "2000|x"});
    EXPECT_EQ(s.insert_bookmarks.text(),
              crlf({"@call !insert_one.bat 1996 1996_01", "@call !insert_one.bat Ёж_1 Ёж_1-2.x"}));
    EXPECT_EQ(s.unsafe_keys, (std::vector<std::string>{"1995&del", "..\\..", "1997 02", "2000|x"}));
}

// Writes the scripts into a real folder and reads them back as bytes.
void check_written_scripts(const std::string& leaf_utf8, bool expect_warning) {
    test::TempFolder dir(leaf_utf8);
    test::RecordingUi ui;
    Session session(ui);
    session.app_folder = dir.path();
    session.issue_list.add("1992_05");
    session.issue_list.add("1995&del");
    session.issue_list.add("2005_12");
    Create_Bat_Files(session);

    // The expected folder is the temporary path in CP1251 with a forward slash appended, and the
    // expected sed pattern is built from that same string.
    const std::string folder = cp1251::from_utf8(dir.path().string()) + "/";
    EXPECT_EQ(read_file(dir.path() / "!insert_bookmarks.bat"),
              crlf({"@call !insert_one.bat 1992 1992_05_06", "@call !insert_one.bat 2005 2005_12"}));
    EXPECT_EQ(read_file(dir.path() / "!insert_one.bat"), crlf({std::begin(kInsertOne), std::end(kInsertOne)}));
    EXPECT_EQ(read_file(dir.path() / "!do_all.bat"), crlf({std::begin(kDoAll), std::end(kDoAll)}));
    EXPECT_EQ(read_file(dir.path() / "!process_one.bat"), crlf(process_one(folder, sed_pattern(folder))));

    // The single unsafe key gives one log entry with placeholder page and journal.
    ASSERT_EQ(session.errors.size(), 1u);
    EXPECT_EQ(session.errors.entries()[0].message, "Ключ номера содержит недопустимые символы (1995&del)");
    EXPECT_EQ(session.errors.entries()[0].page, "---");
    EXPECT_EQ(session.errors.entries()[0].journal, "----, №--");

    if (expect_warning) {
        ASSERT_EQ(ui.warnings.size(), 1u);
        EXPECT_EQ(ui.warnings[0],
                  "Предупреждение о проблемах|Путь к рабочей папке содержит нежелательные символы - автоматическая "
                  "конвертация в DJVU будет невозможна.\r\n\r\nИмена папок должны быть набраны латиницей и не "
                  "содержать пробелов");
    } else {
        EXPECT_TRUE(ui.warnings.empty());
    }
}

TEST(BatFiles, WrittenIntoALatinFolder) { check_written_scripts("arch", false); }

// A Cyrillic name with a space makes the folder unsafe: the same scripts are still written, and
// one warning is raised as well.
TEST(BatFiles, WrittenIntoACyrillicFolderWithAWarning) {
    check_written_scripts(reinterpret_cast<const char*>(u8"Архив журнала"), true);
}

}  // namespace
}  // namespace ogl
