// backups: lists the kept versions of the contents workbook, newest first:
// number, time, stage, issues and rows of "Содержание", file.
#include "app/cli/commands.h"
#include "session/backups.h"

namespace ogl::cli {

void register_backups(Cli& cli) {
    cli.add_command(
        "backups", utf8("показать резервные копии content.xls (для restore)"),
        [](Session& session, CliUi& ui) {
            const std::vector<Backup> all = list_backups(session.app_folder);
            if (all.empty()) {
                // With no backups the message goes to the error stream through `print_line`, not
                // to the output, and names the folder searched.
                ui.print_line("Резервных копий нет: " + cp1251::path_text(backups_folder(session.app_folder)));
                return;
            }
            ui.print_output("N\tвремя\tэтап\tномеров\tстрок\tфайл");
            // The printed number is i + 1, counting from 1, the same numbering `restore` takes as
            // N.
            for (std::size_t i = 0; i < all.size(); ++i) {
                const auto contents = backup_contents(session, all[i]);
                // When `backup_contents` yields nothing for a version, its issues and rows show as
                // "?" and the listing goes on.
                const std::string issues = contents ? std::to_string(contents->issues) : "?";
                const std::string rows = contents ? std::to_string(contents->rows) : "?";
                ui.print_output(std::to_string(i + 1) + "\t" + backup_time_text(all[i]) + "\t" + all[i].stage + "\t" +
                                issues + "\t" + rows + "\t" + cp1251::path_text(all[i].file.filename()));
            }
        },
        Cli::Start::NoBook);
}

}  // namespace ogl::cli
