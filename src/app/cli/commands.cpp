#include "app/cli/commands.h"

#include <iostream>

#include "app/startup.h"
#include "common/cp1251.h"
#include "ogl_version.h"

namespace ogl::cli {

CLI::App* Cli::add_command(const std::string& name, const std::string& description, Action action, Start start) {
    CLI::App* sub = app_.add_subcommand(name, description);
    entries_.push_back(Entry{sub, std::move(action), start});
    return sub;
}

const Cli::Entry* Cli::chosen() const {
    for (const Entry& e : entries_)
        if (e.sub->parsed()) return &e;
    return nullptr;
}

std::filesystem::path absolute_argument(const std::string& arg) {
    const std::filesystem::path p(arg);
    if (p.is_absolute()) return p;
    return std::filesystem::current_path() / p;
}

void register_all(Cli& cli) {
#define OGL_CLI_REGISTER(name) register_##name(cli);
    OGL_CLI_COMMANDS(OGL_CLI_REGISTER)
#undef OGL_CLI_REGISTER
}

namespace {

// A stage's failure as the user reads it: the message, and under it what lay
// behind it.
void report_failure(CliUi& ui, const std::exception& e) {
    ui.print_line(e.what());
    if (const auto* stage = dynamic_cast<const StageError*>(&e); stage && !stage->detail().empty())
        ui.print_line("  " + stage->detail());
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool err_is_terminal) {
    CLI::App app{"Сборка, индексация и навигация оглавления архива журнала (командная строка)",
                 "oglavlenie-cli"};
    // The program's own texts above are Windows-1251; CLI11 prints bytes, so
    // give it UTF-8.
    app.description(cp1251::to_utf8(app.get_description()));
    std::string folder;
    std::string errors_file;
    bool quiet = false;
    app.add_option("--folder", folder,
                   "application folder, where content.xls lives and outputs go (default: the current folder)")
        ->check(CLI::ExistingDirectory);
    app.add_option("--errors", errors_file, "save the error log to this file (Windows-1251, CR LF)");
    app.add_flag("--quiet", quiet, "no status texts or progress");
    app.set_version_flag("--version", std::string("oglavlenie-cli ") + OGL_VERSION, "print the version and exit");
    app.require_subcommand(1);

    Cli cli(app);
    register_all(cli);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e, out, err);
        return code == 0 ? 0 : 2;
    }
    const Cli::Entry* entry = cli.chosen();
    if (!entry) return 2;

    CliUi ui(err, err_is_terminal, quiet);
    Session session(ui);
    int status = 0;

    std::optional<bool> simple_mode;
    if (entry->start == Cli::Start::BuildMode) simple_mode = false;
    if (entry->start == Cli::Start::CheckMode) simple_mode = true;
    try {
        const std::filesystem::path app_folder =
            folder.empty() ? std::filesystem::current_path() : absolute_argument(folder);
        // Like the window, a failed start is reported and the command still runs:
        // it decides what it can do without the contents workbook.
        start_up(session, app_folder, simple_mode);
    } catch (const std::exception& e) {
        report_failure(ui, e);
    }
    if (!session.content_book_note.empty()) ui.print_line(session.content_book_note);

    try {
        entry->action(session, ui);
    } catch (const std::exception& e) {
        report_failure(ui, e);
        status = 1;
    }
    ui.finish();

    for (const std::string& line : session.errors.lines()) ui.print_line(line);
    if (!errors_file.empty()) {
        try {
            session.errors.save(absolute_argument(errors_file));
        } catch (const std::exception& e) {
            report_failure(ui, e);
            status = 1;
        }
    }
    shut_down(session);
    return status;
}

}  // namespace ogl::cli
