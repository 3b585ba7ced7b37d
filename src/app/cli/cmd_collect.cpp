// collect [--interpolate] [--update] ФАЙЛ...: gathers the issue workbooks into
// "Содержание" of content.xls, sorts and saves it; with --update only the
// issues of those workbooks are replaced.
#include "app/cli/commands.h"
#include "collect/collect_data.h"

namespace ogl::cli {

void register_collect(Cli& cli) {
    struct Options {
        bool interpolate = false;
        bool update = false;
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
            session.collect_update = options->update;
            btn_Collect_DataClick(session);
        },
        Cli::Start::BuildMode, Stage::Collect);
    sub->add_flag("--interpolate", options->interpolate,
                  utf8("номер, год и ответственного каждой строки брать из первой статьи книги"));
    sub->add_flag("--update", options->update,
                  utf8("заменить строки только тех номеров, что есть в этих книгах; остальные номера оставить"));
    sub->add_option(utf8("ФАЙЛ"), options->files, utf8("книги номеров (.xls, .xlsx)"))->required()->type_name("");
}

}  // namespace ogl::cli
