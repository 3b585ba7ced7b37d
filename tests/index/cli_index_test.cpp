/*
 * Runs the command-line "index" command on a contents workbook saved to a temporary folder, then
 * checks the exit status, the issue keys printed on standard output, and the defined names and
 * authors sheet saved back into the file. It then checks that the same command fails once the
 * workbook is gone. run_cli builds an argv with a program name first and hands it to cli::run
 * together with its own output streams.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "app/cli/commands.h"
#include "fixture.h"
#include "spreadsheet/engine.h"

namespace ogl {
namespace {

// The output streams are local and discarded; the test below captures standard output instead,
// because the issue list is printed there.
int run_cli(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"oglavlenie-cli"};
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    return cli::run(static_cast<int>(argv.size()), argv.data(), out, err, false);
}

// The command on a real content.xls: the names saved in the file, the issue
// list on standard output.
TEST(CliIndex, IndexesSavesAndPrintsTheIssueList) {
    // The process id in the folder name keeps concurrent runs apart, and the folder is removed
    // first in case an earlier run left it behind.
    const auto dir = std::filesystem::temp_directory_path() / ("ogl-index-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // Two rows, issue 06 given before 05, with two spellings of the same author.
        test::ContentsBook f({{"Наука", "А. ПЕТРОВ", "t", "1", "", "06", "1995"},
                              {"Наука", "А. Петров", "t", "1", "", "05", "1995"}});
        // The inner scope ends the fixture once the file is written, so only the saved file is
        // used from here on.
        f.book->save_as(dir / "content.xls", sheet::FileFormat::Xls);
    }
    testing::internal::CaptureStdout();
    const int status = run_cli({"--folder", dir.string(), "--quiet", "index"});
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(printed, "1995_05\n1995_06\n");

    const auto book = sheet::open_book(dir / "content.xls");
    std::vector<std::string> names;
    for (const auto& n : book->names()) names.push_back(n.name + " " + sheet::r1c1_reference(*n.range));
    // The names show the rows were reordered: 1995_05, given second, now sits on row 2 and 1995_06
    // on row 3, each spanning columns 1 to 7.
    EXPECT_EQ(names, (std::vector<std::string>{"vol_1995_05 =Содержание!R2C1:R2C7", "vol_1995_06 =Содержание!R3C1:R3C7"}));
    // The authors sheet keeps both spellings apart, each paired with its row after the sort.
    EXPECT_EQ(test::texts(*book, layout::kAuthors), (test::Rows{{"А. Петров", "2"}, {"А. ПЕТРОВ", "3"}}));

    // Without a workbook the command fails.
    std::filesystem::remove(dir / "content.xls");
    EXPECT_EQ(run_cli({"--folder", dir.string(), "--quiet", "index"}), 1);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ogl
