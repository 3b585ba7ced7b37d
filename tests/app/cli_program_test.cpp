// The command line as its own program, the way a user runs it: the process
// ends as soon as the work is done, so what it printed, the error log it
// saved and the archive's lock must all be settled before that.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "common/cp1251.h"
#include "common/lines.h"
#include "run_cli.h"
#include "temp_folder.h"

namespace ogl {
namespace {

namespace fs = std::filesystem;

struct ProgramRun {
    int status;
    std::string out;
    std::string err;
};

// The program with `args`, its output and error output each into a file (not
// a terminal: both are buffered).
ProgramRun run_program(const fs::path& scratch, const std::vector<std::string>& args) {
    std::string command = "'" + std::string(OGL_BINARY_DIR) + "/oglavlenie-cli'";
    for (const std::string& a : args) command += " '" + a + "'";
    const fs::path out = scratch / "out.txt", err = scratch / "err.txt";
    command += " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(out), read_file(err)};
}

// A copy of the sample archive and its issue workbooks, in order.
std::vector<std::string> sample_copy(const fs::path& folder) {
    fs::copy(fs::path(OGL_SOURCE_DIR) / "examples/archive", folder, fs::copy_options::recursive);
    std::vector<std::string> issues;
    for (const auto& e : fs::directory_iterator(folder / "issues")) issues.push_back(e.path().string());
    std::sort(issues.begin(), issues.end());
    return issues;
}

std::string without(std::string text, const std::string& part) {
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
    return text;
}

TEST(CliProgram, SaysAndSavesWhatTheSameRunInOneProcessDoes) {
    if (!fs::exists(fs::path(OGL_BINARY_DIR) / "oglavlenie-cli")) GTEST_SKIP() << "no oglavlenie-cli in this build";
    test::TempFolder scratch("scratch");
    test::TempFolder program_dir("program"), process_dir("in-process");
    const fs::path program = program_dir.path(), in_process = process_dir.path();
    const std::vector<std::string> program_issues = sample_copy(program);
    const std::vector<std::string> in_process_issues = sample_copy(in_process);

    // Each stage as a program and in one process, with its error log saved
    // (collect's holds the sample's own faults); the next stage finds the
    // archive free.
    for (const std::string stage : {"collect", "index", "build"}) {
        SCOPED_TRACE(stage);
        auto args_for = [&](const fs::path& folder, const std::vector<std::string>& issues) {
            std::vector<std::string> args = {"--folder", folder.string(), "--errors",
                                             (folder / ("errors-" + stage + ".txt")).string(), stage};
            if (stage == "collect") {
                args.push_back("--interpolate");
                args.insert(args.end(), issues.begin(), issues.end());
            }
            return args;
        };
        const ProgramRun ran = run_program(scratch.path(), args_for(program, program_issues));
        const test::CliResult expected = test::run_cli(args_for(in_process, in_process_issues));
        EXPECT_EQ(ran.status, expected.status);
        EXPECT_EQ(ran.status, 0) << ran.err;
        if (stage == "collect") {
            EXPECT_FALSE(ran.err.empty());  // the sample's faults, as the error log lists them
        }
        EXPECT_EQ(without(ran.out, program.string()), without(expected.out, in_process.string()));
        EXPECT_EQ(without(ran.err, program.string()), without(expected.err, in_process.string()));
        EXPECT_EQ(without(read_file(program / ("errors-" + stage + ".txt")), program.string()),
                  without(read_file(in_process / ("errors-" + stage + ".txt")), in_process.string()));
        EXPECT_FALSE(fs::exists(program / ".oglavlenie" / "lock"));
    }
    for (const char* name : {"content.xls", "all_content.htm", "all_authors.htm", "all_rubriks.htm"})
        EXPECT_EQ(read_file(program / name), read_file(in_process / name)) << name;

    // What a command prints on its standard output reaches it: the list of
    // the backups the three stages kept.
    const ProgramRun listed = run_program(scratch.path(), {"--folder", program.string(), "backups"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out.rfind(cp1251::to_utf8("N\tвремя\tэтап"), 0), 0u) << listed.out;
    for (const char* stage : {"\tcollect\t", "\tindex\t"})
        EXPECT_NE(listed.out.find(stage), std::string::npos) << listed.out;

    // A failing command still says why before the process ends.
    const ProgramRun failed = run_program(scratch.path(), {"--folder", scratch.path().string(), "build"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find(cp1251::to_utf8("content.xls")), std::string::npos) << failed.err;
}

}  // namespace
}  // namespace ogl
