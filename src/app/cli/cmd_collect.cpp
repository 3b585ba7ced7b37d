// collect [--interpolate] ФАЙЛ...: gathers the issue workbooks into
// "Содержание" of content.xls, sorts and saves it.
#include "app/cli/commands.h"
#include "collect/collect_data.h"

namespace ogl::cli {

void register_collect(Cli& cli) {
    struct Options {
        bool interpolate = false;
        std::vector<std::string> files;
    };
    auto options = std::make_shared<Options>();
    CLI::App* sub = cli.add_command(
        "collect", utf8("собрать книги номеров на лист \"Содержание\" книги content.xls"),
        [options](Session& session, CliUi& ui) {
            std::vector<std::filesystem::path> files;
            for (const auto& f : options->files) files.push_back(absolute_argument(f));
            ui.set_files(std::move(files));
            ui.set_answer(options->interpolate);
            btn_Collect_DataClick(session);
        });
    sub->add_flag("--interpolate", options->interpolate,
                  utf8("номер, год и ответственного каждой строки брать из первой статьи книги"));
    sub->add_option(utf8("ФАЙЛ"), options->files, utf8("книги номеров (.xls, .xlsx)"))->required()->type_name("");
}

}  // namespace ogl::cli
