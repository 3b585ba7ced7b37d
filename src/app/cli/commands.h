// The commands of oglavlenie-cli. Each command lives in its own file
// cmd_NAME.cpp defining `void register_NAME(ogl::cli::Cli&)`, and is listed
// once in OGL_CLI_COMMANDS below; main.cpp registers them all in that order.
//
// A command adds its subcommand and options through Cli::add_command and
// gives the action run once the command line is parsed and the session has
// started up (the application folder set, the engine connected, content.xls
// opened in build mode). The action talks to the user only through the
// session's Ui (a CliUi): it puts the files to "choose" and the answers to
// questions there, then calls its stage. A StageError it lets through ends the
// program with status 1.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/cli/cli_ui.h"
#include "common/cp1251.h"
#include "session/session.h"
#include "session/stage_run.h"

// One line per command: X(NAME) for cmd_NAME.cpp's register_NAME.
#define OGL_CLI_COMMANDS(X) \
    X(collect)              \
    X(index)                \
    X(build)                \
    X(check)                \
    X(publish)              \
    X(backups)              \
    X(restore)

namespace ogl::cli {

class Cli {
public:
    using Action = std::function<void(Session&, CliUi&)>;

    // How the session starts up for a command.
    enum class Start {
        FromFolder,  // check mode when "!simple_mode.txt" is in the folder, else build mode
        BuildMode,   // build mode: content.xls is opened
        CheckMode,   // check mode: nothing is opened at start
        NoBook,      // only the engine: nothing is opened, nothing asked
    };

    explicit Cli(CLI::App& app) : app_(app) {}

    // Adds a subcommand; `action` runs when it is the one chosen. A command
    // that writes into the archive folder names its stage: the archive's lock
    // is taken for it before anything is read, and let go when it ends.
    CLI::App* add_command(const std::string& name, const std::string& description, Action action,
                          Start start = Start::BuildMode, std::optional<Stage> stage = std::nullopt);

    struct Entry {
        CLI::App* sub;
        Action action;
        Start start;
        std::optional<Stage> stage;
    };
    // The chosen command after parsing, or nullptr.
    const Entry* chosen() const;
    CLI::App& app() { return app_; }

private:
    CLI::App& app_;
    std::vector<Entry> entries_;
};

// A program text (Windows-1251) for CLI11, which prints UTF-8: help texts.
inline std::string utf8(std::string_view text) { return cp1251::to_utf8(text); }

// A file argument as the stages see it: the current folder joined with it when
// it is relative, with no link resolved.
std::filesystem::path absolute_argument(const std::string& arg);

#define OGL_CLI_DECLARE(name) void register_##name(Cli& cli);
OGL_CLI_COMMANDS(OGL_CLI_DECLARE)
#undef OGL_CLI_DECLARE

// Registers every command listed above.
void register_all(Cli& cli);

// The whole program: parses argv, starts up, runs the command, prints the
// error log to `err`, saves it with --errors. Returns the exit status: 0 when
// the stage completed, 1 when it failed, 2 for a usage error.
//
// With `exit_when_done` (the program itself, not a caller in the same
// process) the process ends as soon as the command's work is done, its files
// closed, the archive's lock let go and what it said flushed: the memory of
// the workbooks is not freed piece by piece first (a few million
// instructions and milliseconds for a full archive), the system takes it back
// whole. A build that looks for leaks frees everything as usual.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool err_is_terminal,
        bool exit_when_done = false);

}  // namespace ogl::cli
