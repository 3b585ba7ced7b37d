// publish [--no-issues] [--no-pages]: the bookmarks files into the issues'
// DjVu files, and the archive pages into all_authors.djvu, all_rubriks.djvu
// and all_content.djvu, with djvused, pdf2djvu and headless Chromium.
#include "app/cli/commands.h"
#include "publish/publish.h"

namespace ogl::cli {

void register_publish(Cli& cli) {
    struct Options {
        bool no_issues = false;
        bool no_pages = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* sub = cli.add_command(
        "publish", utf8("put the bookmarks into the issues' DjVu files and make the archive pages DjVu"),
        [options](Session& session, CliUi& ui) {
            PublishOptions publish;
            publish.issues = !options->no_issues;
            publish.pages = !options->no_pages;
            Publish_DjVu(session, publish);
            ui.print_line("Файлы DjVu: " + cp1251::path_text(session.app_folder));
        });
    sub->add_flag("--no-issues", options->no_issues, utf8("leave the issues' DjVu files as they are"));
    sub->add_flag("--no-pages", options->no_pages, utf8("skip all_authors.djvu, all_rubriks.djvu and all_content.djvu"));
}

}  // namespace ogl::cli
