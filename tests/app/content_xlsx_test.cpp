// A folder keeping its contents workbook as content.xlsx: every stage works
// on it and the texts name it; with both files there content.xls is used and
// the command line says so once.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/lines.h"
#include "run_cli.h"
#include "temp_folder.h"

namespace ogl {
namespace {

namespace fs = std::filesystem;
using test::run_cli;
using test::utf8;

class ContentsAsXlsx : public ::testing::Test {
protected:
    // The archive copy sits in an "archive" subfolder, and its content.xls is replaced by the xlsx
    // test file, so only content.xlsx is present.
    ContentsAsXlsx() : folder(scratch.path() / "archive") {
        fs::copy(fs::path(OGL_SOURCE_DIR) / "examples/archive", folder, fs::copy_options::recursive);
        fs::remove(folder / "content.xls");
        fs::copy_file(fs::path(OGL_TEST_DATA) / "xlsx/archive_content.xlsx", folder / "content.xlsx");
    }

    // Runs collect without --quiet, so err carries the status lines that name the saved file.
    test::CliResult collect() const {
        std::vector<std::string> args = {"--folder", folder.string(), "collect", "--interpolate"};
        for (const auto& e : fs::directory_iterator(folder / "issues")) args.push_back(e.path().string());
        return run_cli(args);
    }

    test::TempFolder scratch;
    fs::path folder;
};

TEST_F(ContentsAsXlsx, CollectIndexAndBuildWorkOnContentXlsx) {
    // Bytes before the run, to show that collect rewrote the xlsx.
    const std::string before = read_file(folder / "content.xlsx");
    const test::CliResult collected = collect();
    ASSERT_EQ(collected.status, 0) << collected.err;
    EXPECT_NE(collected.err.find(utf8("Сохранение \"content.xlsx\"")), std::string::npos) << collected.err;
    // The quoted old name never appears in the statuses.
    EXPECT_EQ(collected.err.find("content.xls\""), std::string::npos) << collected.err;
    EXPECT_NE(read_file(folder / "content.xlsx"), before);
    // No content.xls is created alongside.
    EXPECT_FALSE(fs::exists(folder / "content.xls"));

    const test::CliResult indexed = run_cli({"--folder", folder.string(), "--quiet", "index"});
    ASSERT_EQ(indexed.status, 0) << indexed.err;
    const test::CliResult built = run_cli({"--folder", folder.string(), "--quiet", "build"});
    ASSERT_EQ(built.status, 0) << built.err;
    // Index and build write their pages, bookmarks included, from the xlsx contents.
    for (const char* page : {"all_content.htm", "all_authors.htm", "all_rubriks.htm", "bookmarks/1995_03.htm"})
        EXPECT_TRUE(fs::exists(folder / page)) << page;
    EXPECT_FALSE(fs::exists(folder / "content.xls"));
}

TEST_F(ContentsAsXlsx, BothPresentContentXlsIsUsedAndTheCommandLineSaysSoOnce) {
    // With both files present, content.xls receives the changes and content.xlsx keeps its bytes.
    fs::copy_file(fs::path(OGL_SOURCE_DIR) / "examples/archive/content.xls", folder / "content.xls");
    const std::string xlsx = read_file(folder / "content.xlsx");
    const std::string xls = read_file(folder / "content.xls");
    const test::CliResult collected = collect();
    ASSERT_EQ(collected.status, 0) << collected.err;
    const std::string note = utf8("В папке есть и content.xls, и content.xlsx: используется content.xls");
    const auto first = collected.err.find(note);
    ASSERT_NE(first, std::string::npos) << collected.err;
    // A second search from just past the first match must find nothing, so the note appears
    // exactly once.
    EXPECT_EQ(collected.err.find(note, first + 1), std::string::npos);
    EXPECT_NE(read_file(folder / "content.xls"), xls);
    EXPECT_EQ(read_file(folder / "content.xlsx"), xlsx);
}

TEST_F(ContentsAsXlsx, NeitherPresentTheMessageNamesContentXls) {
    fs::remove(folder / "content.xlsx");
    // With neither file present, the failure names content.xls, the default.
    const test::CliResult r = run_cli({"--folder", folder.string(), "--quiet", "index"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("content.xls:"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace ogl
