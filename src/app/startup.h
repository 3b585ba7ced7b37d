// The start-up and shut-down of the program, shared by the window and the
// command line.
#pragma once

#include <filesystem>
#include <optional>

#include "session/session.h"

namespace ogl {

// In this order: sets app_folder; creates app_folder/"bookmarks" when missing;
// connects the embedded spreadsheet engine as excel_app; sets simple_mode from
// the presence of app_folder/"!simple_mode.txt" (or from `force_simple_mode`
// when given); in build mode opens the contents workbook (Open_Content_Book);
// empties composite_rubriks.
//
// A failure (the bookmarks folder cannot be made, the workbook cannot be
// opened) is rethrown only after all of this is done, so the caller always
// gets a session in the right mode and can show the message.
void start_up(Session& session, const std::filesystem::path& app_folder,
              std::optional<bool> force_simple_mode = std::nullopt);

// Closes the contents workbook without saving, forgets both workbooks,
// releases the engine and empties composite_rubriks.
void shut_down(Session& session);

}  // namespace ogl
