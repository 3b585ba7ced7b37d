#include <gtest/gtest.h>

#include <filesystem>

#include "index/fixture.h"
#include "run_cli.h"
#include "spreadsheet/engine.h"
#include "temp_folder.h"

namespace ogl {
namespace {

using test::run_cli;

// The command on a real content.xls: the names saved in the file, the issue
// list on the command's output.
TEST(CliIndex, IndexesSavesAndPrintsTheIssueList) {
    test::TempFolder folder;
    const std::filesystem::path dir = folder.path();
    {
        test::ContentsBook f(
            {{"Наука", "А. ПЕТРОВ", "t", "1", "", "06", "1995"}, {"Наука", "А. Петров", "t", "1", "", "05", "1995"}});
        f.book->save_as(dir / "content.xls", sheet::FileFormat::Xls);
    }
    const test::CliResult r = run_cli({"--folder", dir.string(), "--quiet", "index"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1995_05\n1995_06\n");

    const auto book = sheet::open_book(dir / "content.xls");
    std::vector<std::string> names;
    for (const auto& n : book->names()) names.push_back(n.name + " " + sheet::r1c1_reference(*n.range));
    EXPECT_EQ(names,
              (std::vector<std::string>{"vol_1995_05 =Содержание!R2C1:R2C7", "vol_1995_06 =Содержание!R3C1:R3C7"}));
    EXPECT_EQ(test::texts(*book, layout::kAuthors), (test::Rows{{"А. Петров", "2"}, {"А. ПЕТРОВ", "3"}}));

    // Without a workbook the command fails.
    std::filesystem::remove(dir / "content.xls");
    EXPECT_EQ(run_cli({"--folder", dir.string(), "--quiet", "index"}).status, 1);
}

}  // namespace
}  // namespace ogl
