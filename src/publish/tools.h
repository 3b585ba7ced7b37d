// The outside programs of publishing (djvused, pdf2djvu, headless Chromium):
// found on the PATH and run with an argument list, never through a shell, so a
// path with spaces, quotes or Cyrillic letters reaches the program as it is.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ogl::publish {

// The program `name` on the PATH (an executable file), or an empty path.
std::filesystem::path find_tool(const std::string& name);

struct ToolResult {
    int status = -1;         // exit status; -1 when it did not start or ended by a signal
    bool timed_out = false;  // ended by us after the time limit
    std::string out;         // standard output
    std::string err;         // standard error (its last part when long)

    bool ok() const { return status == 0 && !timed_out; }
};

// Runs argv[0] (a path) with the arguments argv[1..], standard input from
// /dev/null, standard output and error collected. A program still running
// after `limit` is killed. `env` ("NAME=value") is added to the program's
// environment, replacing a variable of the same name. Never throws for the
// program's own failure.
ToolResult run_tool(const std::vector<std::string>& argv, std::chrono::seconds limit = std::chrono::seconds(600),
                    const std::vector<std::string>& env = {});

// The last line of a program's output that says something (trailing blanks
// and line ends left off): what it said last, for a message.
std::string_view last_line(std::string_view text);

}  // namespace ogl::publish
