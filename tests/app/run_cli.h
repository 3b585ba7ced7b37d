// Runs the command line in-process, as a user would type it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "common/cp1251.h"

namespace ogl::test {

struct CliResult {
    int status;
    std::string out;
    std::string err;  // UTF-8
};

// `args` after the program's name; standard error is not a terminal.
inline CliResult run_cli(std::vector<std::string> args) {
    args.insert(args.begin(), "oglavlenie-cli");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = cli::run(static_cast<int>(argv.size()), argv.data(), out, err, false);
    return {status, out.str(), err.str()};
}

// A program text (Windows-1251) as the UTF-8 the command line prints.
inline std::string utf8(const char* cp1251_text) { return cp1251::to_utf8(cp1251_text); }

}  // namespace ogl::test
