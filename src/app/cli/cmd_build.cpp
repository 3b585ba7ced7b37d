// build [--no-bookmarks] [--no-content] [--no-authors] [--no-rubriks]
// [--links djvu|pdf]: the archive build on the application folder: the batch
// scripts, the bookmarks files, all_content.htm, all_authors.htm,
// all_rubriks.htm, all_bookmarks.htm and the search page all_search.htm; the
// pages link the issues' DjVu files, or their PDF files with --links pdf.
#include "app/cli/commands.h"
#include "archive/global_content.h"

namespace ogl::cli {

void register_build(Cli& cli) {
    struct Options {
        bool no_bookmarks = false;
        bool no_content = false;
        bool no_authors = false;
        bool no_rubriks = false;
        std::string links = "djvu";
    };
    auto options = std::make_shared<Options>();
    CLI::App* sub = cli.add_command(
        "build", utf8("построить навигацию: командные файлы, закладки номеров и страницы архива"),
        [options](Session& session, CliUi& ui) {
            session.switches.make_bookmarks = !options->no_bookmarks;
            session.switches.make_content = !options->no_content;
            session.switches.make_authors = !options->no_authors;
            session.switches.make_rubriks = !options->no_rubriks;
            session.issue_files = options->links == "pdf" ? layout::IssueFiles::Pdf : layout::IssueFiles::Djvu;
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
    sub->add_option("--links", options->links,
                    utf8("на какие файлы номеров ссылаются страницы: djvu (1995/1995_05.djvu#18, так по умолчанию) "
                         "или pdf (1995/1995_05.pdf#page=18)"))
        ->check(CLI::IsMember({"djvu", "pdf"}));
}

}  // namespace ogl::cli
