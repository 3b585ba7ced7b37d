// The stages the window's buttons run, as one table of entries so that the
// window's tests can put a stage of their own in place of a real one.
#pragma once

#include <filesystem>
#include <functional>

#include "session/session.h"

namespace ogl::gui {

struct StageEntries {
    // The start-up that does not concern the window: application folder,
    // "bookmarks" folder, engine, mode, contents workbook in build mode.
    // Throws after the mode is set when something failed.
    std::function<void(Session&, const std::filesystem::path&)> start_up;
    std::function<void(Session&)> Open_Content_Book;
    std::function<void(Session&)> btn_Collect_DataClick;
    std::function<void(Session&)> Initiate_Data;
    std::function<void(Session&)> Global_Content_Create;
    std::function<void(Session&)> Local_Content_Create;
    // The bookmarks into the issues' DjVu files, the archive pages into DjVu.
    std::function<void(Session&)> Publish_DjVu;
};

// The real stages of the program.
StageEntries program_stages();

}  // namespace ogl::gui
