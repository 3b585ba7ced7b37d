#include "session/stage_run.h"

#include <cerrno>
#include <csignal>

#include "session/backups.h"

#include "session/content_book.h"

namespace ogl {

namespace {

// Files a writer killed half-way left behind: "<name>.<pid>.<n>.tmp" of a
// process that is gone. Only the holder of the archive's lock writes there,
// so none of them is still being written.
void remove_leftovers(const std::filesystem::path& app_folder) {
    for (const std::filesystem::path& folder : {app_folder, app_folder / "bookmarks", backups_folder(app_folder)}) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.size() < 8 || name.compare(name.size() - 4, 4, ".tmp") != 0) continue;
            // ".<pid>.<n>.tmp"
            const std::size_t n_dot = name.rfind('.', name.size() - 5);
            if (n_dot == std::string::npos || n_dot == 0) continue;
            const std::size_t pid_dot = name.rfind('.', n_dot - 1);
            if (pid_dot == std::string::npos) continue;
            const std::string pid = name.substr(pid_dot + 1, n_dot - pid_dot - 1);
            const std::string n = name.substr(n_dot + 1, name.size() - 4 - n_dot - 1);
            if (pid.empty() || n.empty() || pid.find_first_not_of("0123456789") != std::string::npos ||
                n.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9)
                continue;
            if (::kill(static_cast<pid_t>(std::stol(pid)), 0) == 0 || errno != ESRCH) continue;
            std::error_code gone;
            std::filesystem::remove(it->path(), gone);
        }
    }
}

}  // namespace

StageRun::StageRun(Session& session, Stage stage)
    : session_(session),
      ignore_before_(session.ignore_spreadsheet_lock),
      lock_(session.app_folder, stage, program_invocation_short_name) {
    session_.stage = stage_id(stage);
    remove_leftovers(session_.app_folder);
    try {
        const bool saves_contents = stage == Stage::Collect || stage == Stage::Index || stage == Stage::Restore;
        if (saves_contents && !session_.simple_mode)
            refuse_if_open_elsewhere(
                session_, session_.content_book ? session_.content_book->path() : session_.content_book_file());
    } catch (...) {
        session_.stage.clear();
        throw;
    }
}

StageRun::~StageRun() {
    session_.stage.clear();
    // "Go on all the same" answered in the window holds for one run.
    session_.ignore_spreadsheet_lock = ignore_before_;
}

}  // namespace ogl
