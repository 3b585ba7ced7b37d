// publish [--no-issues] [--no-pages] [--pdf]: the bookmarks files into the
// issues' DjVu files, and the archive pages into all_authors.djvu,
// all_rubriks.djvu and all_content.djvu, with djvused, pdf2djvu and headless
// Chromium; with --pdf the same for the PDF edition (libqpdf, Chromium).
#include "app/cli/commands.h"
#include "publish/publish.h"

namespace ogl::cli {

void register_publish(Cli& cli) {
    struct Options {
        bool no_issues = false;
        bool no_pages = false;
        bool pdf = false;
    };
    auto options = std::make_shared<Options>();
    CLI::App* sub = cli.add_command(
        "publish", utf8("вставить закладки в файлы DjVu номеров и сделать страницы архива файлами DjVu"),
        [options](Session& session, CliUi& ui) {
            PublishOptions publish;
            publish.issues = !options->no_issues;
            publish.pages = !options->no_pages;
            publish.pdf = options->pdf;
            Publish_DjVu(session, publish);
            ui.print_line((options->pdf ? "Файлы PDF: " : "Файлы DjVu: ") + cp1251::path_text(session.app_folder));
        },
        Cli::Start::BuildMode, Stage::Publish);
    sub->add_flag("--no-issues", options->no_issues, utf8("не трогать файлы DjVu номеров"));
    sub->add_flag("--no-pages", options->no_pages, utf8("без all_authors.djvu, all_rubriks.djvu и all_content.djvu"));
    sub->add_flag("--pdf", options->pdf,
                  utf8("издание в PDF: закладки в ГОД/НОМЕР.pdf, страницы в all_authors.pdf, all_rubriks.pdf и "
                       "all_content.pdf"));
}

}  // namespace ogl::cli
