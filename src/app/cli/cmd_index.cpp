// index: builds the issue range names, the issue list, the author and rubric
// indexes and their summaries in content.xls, saves it, and prints the issue
// list on standard output, one issue key per line.
#include <iostream>

#include "app/cli/commands.h"
#include "index/initiate_data.h"

namespace ogl::cli {

void register_index(Cli& cli) {
    cli.add_command("index", utf8("index content.xls: issue names and list, authors, rubrics and their summaries"),
                    [](Session& session, CliUi& ui) {
                        if (!session.content_book) throw StageError("Не могу открыть книгу!");
                        Initiate_Data(session);
                        ui.finish();
                        for (const std::string& key : session.edt_volumes.items())
                            std::cout << cp1251::to_utf8(key) << '\n';
                        std::cout.flush();
                    });
}

}  // namespace ogl::cli
