// The whole workflow on a copy of the sample archive through the command
// line: collect, index, build; then the pages' internal links and the
// outputs that do not depend on the contents.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <sstream>

#include "app/cli/commands.h"
#include "archive/all_bookmarks.h"
#include "archive/bat_files.h"
#include "fixture.h"

namespace ogl {
namespace {

namespace fs = std::filesystem;

// Prepends a program name so the given arguments sit at argv index 1 onward. Runs the CLI with
// captured streams and prints its error output only on a non-zero status, so a failure shows its
// reason.
int run_cli(std::vector<std::string> args) {
    args.insert(args.begin(), "oglavlenie-cli");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = cli::run(static_cast<int>(argv.size()), argv.data(), out, err, false);
    if (status != 0) std::cerr << err.str();
    return status;
}

TEST(SampleArchive, CollectIndexBuild) {
    const fs::path source = fs::path(OGL_SOURCE_DIR) / "examples/archive";
    // Skips, rather than fails, when the source tree holds no sample archive.
    if (!fs::exists(source / "content.xls")) GTEST_SKIP() << "no sample archive";
    test::TempFolder dir("sample");
    const fs::path folder = dir.path();
    fs::copy(source, folder, fs::copy_options::recursive);
    std::vector<std::string> issues;
    // Issue paths are sorted so collect gets them in a fixed order, whatever order the directory
    // listing yields.
    for (const auto& e : fs::directory_iterator(folder / "issues")) issues.push_back(e.path().string());
    std::sort(issues.begin(), issues.end());

    std::vector<std::string> collect = {"--folder", folder.string(), "--quiet", "collect", "--interpolate"};
    collect.insert(collect.end(), issues.begin(), issues.end());
    ASSERT_EQ(run_cli(collect), 0);
    const int indexed = run_cli({"--folder", folder.string(), "--quiet", "index"});
    // Status 2 is taken to mean the index command is absent from this build, which skips the test
    // instead of failing it.
    if (indexed == 2) GTEST_SKIP() << "no index command in this build";
    ASSERT_EQ(indexed, 0);
    // Each step must return 0; a failure stops the test before any page is read.
    ASSERT_EQ(run_cli({"--folder", folder.string(), "--quiet", "build"}), 0);

    std::set<std::string> kinds;
    for (const char* name : {"all_content.htm", "all_authors.htm", "all_rubriks.htm"}) {
        const std::string page = read_file(folder / name);
        EXPECT_FALSE(page.empty()) << name;
        for (const auto& [target, lands] : test::internal_links(page)) {
            EXPECT_TRUE(lands) << name << ": #" << target;
            kinds.insert(target.substr(0, target.find('_') + 1));
        }
    }
    for (const char* kind : {"nomer_", "year_", "triplet_", "author_", "Group_", "abc_", "Rubrika_"})
        EXPECT_TRUE(kinds.count(kind)) << "no link of the kind " << kind;

    // The outline page must be exactly the fixed lines from archive_bookmarks_lines, whatever the
    // contents.
    EXPECT_EQ(read_file(folder / "all_bookmarks.htm"), archive_bookmarks_lines().text());
    for (const char* key : {"1992_05_06", "1995_01"})
        EXPECT_TRUE(fs::exists(folder / "bookmarks" / (std::string(key) + ".htm"))) << key;
    const std::string insert = read_file(folder / "!insert_bookmarks.bat");
    // The double issue appears only under its expanded key: a line naming 1992_05_06 is present
    // and no line ends in the bare 1992_05.
    EXPECT_NE(insert.find("@call !insert_one.bat 1992 1992_05_06\r\n"), std::string::npos);
    EXPECT_EQ(insert.find("1992_05\r\n"), std::string::npos);
}

// Before any issue is collected "Содержание" is empty: the archive still
// indexes and builds, every page written. The group table links every group
// of rubrics, present or not; every other internal link lands.
TEST(SampleArchive, IndexAndBuildWithNoArticles) {
    const fs::path source = fs::path(OGL_SOURCE_DIR) / "examples/archive/content.xls";
    if (!fs::exists(source)) GTEST_SKIP() << "no sample archive";
    test::TempFolder dir("empty");
    const fs::path folder = dir.path();
    fs::copy_file(source, folder / "content.xls");
    // Only content.xls is copied, so no issues folder exists and nothing is collected before
    // indexing.
    ASSERT_EQ(run_cli({"--folder", folder.string(), "--quiet", "index"}), 0);
    ASSERT_EQ(run_cli({"--folder", folder.string(), "--quiet", "build"}), 0);
    for (const char* name : {"all_content.htm", "all_authors.htm", "all_rubriks.htm", "all_bookmarks.htm"}) {
        const std::string page = read_file(folder / name);
        EXPECT_FALSE(page.empty()) << name;
        for (const auto& [target, lands] : test::internal_links(page)) {
            // Empty targets and Group_ links are skipped, since the group table links groups with
            // no rubric present.
            if (!target.empty() && target.rfind("Group_", 0) != 0) {
                EXPECT_TRUE(lands) << name << ": #" << target;
            }
        }
    }
    // With no articles, no per-issue bookmark page is written.
    EXPECT_TRUE(fs::is_empty(folder / "bookmarks"));
}

}  // namespace
}  // namespace ogl
