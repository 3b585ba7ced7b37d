// restore N: puts version N of `backups` back as the contents workbook; the
// file it replaces becomes a version itself, so a restore is undone the same way.
#include "app/cli/commands.h"
#include "session/backups.h"

namespace ogl::cli {

void register_restore(Cli& cli) {
    auto number = std::make_shared<int>(0);
    CLI::App* sub = cli.add_command(
        "restore", utf8("восстановить content.xls из резервной копии N (см. backups)"),
        [number](Session& session, CliUi& ui) {
            Restore_Content_Book(session, *number);
            ui.print_line("Восстановлено: " + session.content_book_name());
        },
        Cli::Start::BuildMode, Stage::Restore);
    sub->add_option("N", *number, utf8("номер копии в списке backups (1 - самая новая)"))->required();
}

}  // namespace ogl::cli
