// `oglavlenie-cli publish` on a copy of the sample archive, in a folder whose
// name has a space and Cyrillic letters: the issue list comes from content.xls
// as the archive build takes it, every issue's DjVu file gets its bookmarks.
#include <gtest/gtest.h>

#include "app/run_cli.h"
#include "archive/fixture.h"
#include "publish/djvu_fixture.h"

namespace ogl {
namespace {

namespace fs = std::filesystem;

TEST(CliPublish, EveryIssueOfTheSampleArchiveGetsItsBookmarks) {
    const test::DjvuTools t;
    if (!t.ok()) GTEST_SKIP() << "DjVuLibre (djvused, cjb2, djvm) is not installed: apt-get install djvulibre-bin";
    test::TempDir dir(cp1251::to_utf8("Архив журнала"));
    const fs::path folder = dir.path();
    fs::copy(fs::path(OGL_SOURCE_DIR) / "examples/archive", folder, fs::copy_options::recursive);
    std::vector<std::string> collect = {"--folder", folder.string(), "--quiet", "collect", "--interpolate"};
    for (const auto& e : fs::directory_iterator(folder / "issues")) collect.push_back(e.path().string());
    ASSERT_EQ(test::run_cli(collect).status, 0);
    ASSERT_EQ(test::run_cli({"--folder", folder.string(), "--quiet", "index"}).status, 0);
    ASSERT_EQ(test::run_cli({"--folder", folder.string(), "--quiet", "build"}).status, 0);

    // The issues' files where the batch script looks for them.
    std::map<fs::path, int> issues;
    for (const auto& e : fs::directory_iterator(folder / "bookmarks")) {
        const std::string key = e.path().stem().string();
        const fs::path djvu = folder / key.substr(0, 4) / (key + ".djvu");
        fs::create_directories(djvu.parent_path());
        const int pages = 3 + static_cast<int>(issues.size());
        test::make_djvu(t, djvu, pages);
        issues[djvu] = pages;
    }
    ASSERT_GE(issues.size(), 10u);
    EXPECT_TRUE(issues.count(folder / "1992/1992_05_06.djvu"));

    const test::CliResult r = test::run_cli({"--folder", folder.string(), "--quiet", "publish", "--no-pages"});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto& [djvu, pages] : issues) {
        SCOPED_TRACE(djvu.string());
        const fs::path bookmarks = folder / "bookmarks" / (djvu.stem().string() + ".htm");
        const publish::Outline expected = publish::parse_bookmarks(test::read_all(bookmarks));
        ASSERT_FALSE(expected.empty());
        const publish::Outline got = test::read_outline(t, djvu);
        EXPECT_EQ(got, expected) << test::dump(got);
        EXPECT_EQ(test::page_count(t, djvu), pages);
    }

    // Usage: the two switches and nothing else.
    EXPECT_EQ(test::run_cli({"--folder", folder.string(), "publish", "--bogus"}).status, 2);
}

}  // namespace
}  // namespace ogl
