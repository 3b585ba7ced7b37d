// build [--no-bookmarks] [--no-content] [--no-authors] [--no-rubriks]: the
// archive build on the application folder: the batch scripts, the bookmarks
// files, all_content.htm, all_authors.htm, all_rubriks.htm and
// all_bookmarks.htm.
#include "app/cli/commands.h"
#include "archive/global_content.h"

namespace ogl::cli {

void register_build(Cli& cli) {
    struct Options {
        bool no_bookmarks = false;
        bool no_content = false;
        bool no_authors = false;
        bool no_rubriks = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* sub = cli.add_command(
        "build", utf8("построить навигацию: командные файлы, закладки номеров и страницы архива"),
        [options](Session& session, CliUi& ui) {
            session.switches.make_bookmarks = !options->no_bookmarks;
            session.switches.make_content = !options->no_content;
            session.switches.make_authors = !options->no_authors;
            session.switches.make_rubriks = !options->no_rubriks;
            // The warning about an unsafe folder path is printed to standard
            // error by the Ui, and the build goes on.
            Global_Content_Create(session);
            ui.print_line("Страницы: " + cp1251::path_text(session.app_folder));
        },
        Cli::Start::BuildMode, Stage::Build);
    sub->add_flag("--no-bookmarks", options->no_bookmarks, utf8("без закладок номеров (\"Закладки\")"));
    sub->add_flag("--no-content", options->no_content, utf8("без all_content.htm (\"Сквозное оглавление\")"));
    sub->add_flag("--no-authors", options->no_authors, utf8("без all_authors.htm (\"Авторский указатель\")"));
    sub->add_flag("--no-rubriks", options->no_rubriks, utf8("без all_rubriks.htm (\"Рубрикатор\")"));
}

}  // namespace ogl::cli
