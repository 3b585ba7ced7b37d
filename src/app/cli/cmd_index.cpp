// index: builds the issue range names, the issue list, the author and rubric
// indexes and their summaries in content.xls, saves it, and prints the issue
// list on the command's output, one issue key per line.
#include "app/cli/commands.h"
#include "index/initiate_data.h"
#include "session/content_book.h"

namespace ogl::cli {

void register_index(Cli& cli) {
    cli.add_command(
        "index", utf8("индексировать content.xls: имена и список номеров, авторы, рубрики и их своды"),
        [](Session& session, CliUi& ui) {
            require_content_book(session);
            Initiate_Data(session);
            for (const std::string& key : session.issue_list.items()) ui.print_output(key);
        },
        Cli::Start::BuildMode, Stage::Index);
}

}  // namespace ogl::cli
