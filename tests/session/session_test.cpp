/*
 * These tests cover IssueList sorting, which must agree with collate_compare, and Session's choice
 * of contents workbook file inside app_folder. The sorting cases cover punctuation against digits,
 * letter case, "ё", Cyrillic before Latin, stability for equal keys, and the empty list.
 */
#include "session/session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/collate.h"
#include "temp_folder.h"

namespace ogl {
namespace {

// Builds an IssueList from the keys with add(), sorts it in place, and returns its items. This
// exercises the same path the stages use.
std::vector<std::string> sorted(std::vector<std::string> keys) {
    IssueList list;
    for (std::string& k : keys) list.add(std::move(k));
    list.sort();
    return list.items();
}

TEST(IssueList, SortsAsTheEngineCollatesTexts) {
    struct Case {
        std::vector<std::string> keys;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // Upper-cased bytes would put "19955_09" first ('5' < '_'); the
        // collation puts the punctuation first, as the sorted sheet does.
        {{"19955_09", "1995_00", "1992_05"}, {"1992_05", "1995_00", "19955_09"}},
        // Letter case is ignored and equal keys keep their order; "ё" after
        // "е"; Russian letters before Latin ones.
        {{"Ёлка_1", "abc", "елка_1", "ABC", "Елка_1"}, {"елка_1", "Елка_1", "Ёлка_1", "abc", "ABC"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> got = sorted(c.keys);
        EXPECT_EQ(got, c.expected);
        // Independently of the expected list, each adjacent pair must be non-decreasing under
        // collate_compare.
        for (std::size_t i = 1; i < got.size(); ++i) EXPECT_LE(collate_compare(got[i - 1], got[i]), 0) << got[i];
    }
}

TEST(Session, ContentsWorkbookIsContentXlsElseContentXlsx) {
    struct Case {
        bool xls, xlsx;
        const char* used;
    };
    // content.xls wins whenever it exists, and is also the answer when neither file exists.
    // content.xlsx is chosen only when it is the sole file present.
    const Case cases[] = {{false, false, "content.xls"},
                          {true, false, "content.xls"},
                          {false, true, "content.xlsx"},
                          {true, true, "content.xls"}};
    for (const Case& c : cases) {
        const test::TempFolder scratch;
        const std::filesystem::path& folder = scratch.path();
        if (c.xls) std::ofstream(folder / "content.xls") << "x";
        if (c.xlsx) std::ofstream(folder / "content.xlsx") << "x";
        // Session is built on a UI object, so a do-nothing one is enough here.
        NullUi ui;
        Session s(ui);
        s.app_folder = folder;
        EXPECT_EQ(s.content_book_file(), folder / c.used) << c.xls << c.xlsx;
        EXPECT_EQ(s.content_book_name(), c.used);
    }
}

}  // namespace
}  // namespace ogl
