// check КНИГА: the check-mode flow on one workbook of the contents layout:
// sorts its "Содержание", replaces its names by the issue range names, saves
// it in place and writes the bookmarks of every issue, in the full checking
// format, into bookmarks/ of the application folder. content.xls is not used.
#include "app/check_flow.h"
#include "app/cli/commands.h"

namespace ogl::cli {

void register_check(Cli& cli) {
    auto workbook = std::make_shared<std::string>();
    CLI::App* sub = cli.add_command(
        "check", utf8("проиндексировать одну книгу и записать закладки её номеров в формате проверки"),
        [workbook](Session& session, CliUi& ui) {
            // The file the dialog would ask for.
            ui.set_files({absolute_argument(*workbook)});
            CheckFlowState state;
            btn_simple_volumeClick(session, state);
        },
        Cli::Start::CheckMode, Stage::Check);
    sub->add_option(utf8("КНИГА"), *workbook, utf8("проверяемая книга (.xls, .xlsx); она сохраняется на месте"))
        ->required()
        ->type_name("");
}

}  // namespace ogl::cli
