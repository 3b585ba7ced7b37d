/*
 * Runs Global_Content_Create, the whole archive build, on the two-issue fixture workbook in a
 * temporary folder. It checks the outputs: scripts, per-issue bookmark pages, the three index
 * pages whose internal links must all land, the outline page, the status trail and the global bar.
 * Build prepares the folder, its bookmarks subfolder and the issue list before any build runs.
 * Further cases turn the switches off, remove a sheet, drop the workbook or delete a range name to
 * see where the build stops and what it leaves behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "archive/global_content.h"
#include "fixture.h"

namespace ogl {
namespace {

struct Build {
    test::TempFolder dir{"archive"};
    test::RecordingUi ui;
    Session session{ui};

    // The bookmarks subfolder is made here because the build writes each issue's page into it.
    explicit Build(std::shared_ptr<sheet::Book> book = test::small_archive()) {
        session.app_folder = dir.path();
        std::filesystem::create_directories(dir.path() / "bookmarks");
        session.content_book = std::move(book);
        session.issue_list.add("1992_05");
        session.issue_list.add("2003_04");
    }
    bool exists(const char* name) const { return std::filesystem::exists(dir.path() / name); }
};

const char* const kScripts[] = {"!insert_bookmarks.bat", "!insert_one.bat", "!do_all.bat", "!process_one.bat"};

TEST(ArchiveBuild, EveryInternalLinkLandsOnAnAnchor) {
    Build b;
    Global_Content_Create(b.session);
    for (const char* f : kScripts) EXPECT_TRUE(b.exists(f)) << f;
    // The key 1992_05 is written under the name 1992_05_06.
    EXPECT_TRUE(b.exists("bookmarks/1992_05_06.htm"));
    EXPECT_TRUE(b.exists("bookmarks/2003_04.htm"));

    std::set<std::string> kinds;
    for (const char* name : {"all_content.htm", "all_authors.htm", "all_rubriks.htm"}) {
        const auto links = test::internal_links(read_file(b.dir.path() / name));
        for (const auto& [target, lands] : links) {
            EXPECT_TRUE(lands) << name << ": #" << target;
            // The kind is the target up to and including its first underscore, so abc_K gives
            // abc_; a target with no underscore makes find return npos, and npos + 1 wraps to 0,
            // giving an empty kind.
            kinds.insert(target.substr(0, target.find('_') + 1));
        }
    }
    for (const char* kind : {"nomer_", "year_", "triplet_", "author_", "Group_", "abc_", "Rubrika_"})
        EXPECT_TRUE(kinds.count(kind)) << "no link of the kind " << kind;
    EXPECT_TRUE(b.exists("all_bookmarks.htm"));
    EXPECT_EQ(b.ui.statuses.back(), "Готово");
    // One step of the global bar per build step, six in all.
    EXPECT_EQ(b.ui.global_pos, 6);
    EXPECT_TRUE(b.session.errors.empty());
}

TEST(ArchiveBuild, SwitchesOffStillWriteScriptsAndOutline) {
    Build b;
    b.session.switches = {false, false, false, false};
    Global_Content_Create(b.session);
    for (const char* f : kScripts) EXPECT_TRUE(b.exists(f)) << f;
    EXPECT_TRUE(b.exists("all_bookmarks.htm"));
    for (const char* f : {"all_content.htm", "all_authors.htm", "all_rubriks.htm", "bookmarks/2003_04.htm"})
        EXPECT_FALSE(b.exists(f)) << f;
    // The bar still runs through all six steps when every switch is off.
    EXPECT_EQ(b.ui.global_max, 6);
    EXPECT_EQ(b.ui.global_pos, 6);
    EXPECT_EQ(b.ui.statuses.back(), "Готово");
    // The reference lists were reloaded all the same.
    ASSERT_EQ(b.session.rubriks_groups.size(), 3u);
    EXPECT_EQ(b.session.rubriks_groups[2].group_name, "Досуг");
    EXPECT_EQ(b.session.composite_rubriks, std::vector<std::string>{"Юмор"});
}

TEST(ArchiveBuild, StopsAtTheFirstFailingStep) {
    auto book = test::small_archive();
    auto& sheets = book->sheets();
    // Without the Авторы sheet the build fails after the contents page: all_content.htm exists,
    // the rubric page and outline do not, and the bar stops at 3.
    sheets.erase(std::find_if(sheets.begin(), sheets.end(), [](const auto& s) { return s->name() == "Авторы"; }));
    Build b(book);
    try {
        Global_Content_Create(b.session);
        ADD_FAILURE() << "no error";
    } catch (const StageError& e) {
        EXPECT_STREQ(e.what(), "Не могу прочитать данные в массив!");
    }
    EXPECT_TRUE(b.exists("all_content.htm"));
    EXPECT_FALSE(b.exists("all_rubriks.htm"));
    EXPECT_FALSE(b.exists("all_bookmarks.htm"));
    EXPECT_EQ(b.ui.global_pos, 3);
}

TEST(ArchiveBuild, RefusesWithoutAContentsWorkbook) {
    Build b(nullptr);
    try {
        Global_Content_Create(b.session);
        ADD_FAILURE() << "no error";
    } catch (const StageError& e) {
        EXPECT_STREQ(e.what(), "Не могу открыть книгу!");
    }
    for (const char* f : kScripts) EXPECT_FALSE(b.exists(f)) << f;
    EXPECT_FALSE(b.exists("all_bookmarks.htm"));
}

TEST(ArchiveBuild, SpreadsheetFailureBecomesAStageMessage) {
    auto book = test::small_archive();
    // With a range name gone the build throws; all_content.htm is left empty and one page is still
    // shown.
    book->delete_name("vol_2003_04");
    Build b(book);
    b.session.switches.make_bookmarks = false;
    EXPECT_THROW(Global_Content_Create(b.session), StageError);
    EXPECT_EQ(read_file(b.dir.path() / "all_content.htm"), "");
    EXPECT_EQ(b.ui.shown.size(), 1u);
}

}  // namespace
}  // namespace ogl
