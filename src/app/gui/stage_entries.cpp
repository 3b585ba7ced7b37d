#include "app/gui/stage_entries.h"

#include <system_error>

#include "issue/volume_page.h"
#include "spreadsheet/engine.h"

namespace ogl::gui {

namespace {

// Start-up without the contents workbook: folder, "bookmarks", engine, mode.
void basic_start_up(Session& s, const std::filesystem::path& folder) {
    s.app_folder = folder;
    if (!s.excel_app) s.excel_app = std::make_unique<sheet::Engine>();
    s.simple_mode = std::filesystem::exists(s.file("!simple_mode.txt"));
    std::error_code ec;
    std::filesystem::create_directories(s.file("bookmarks"), ec);
    if (ec) throw StageError("Не могу создать папку " + s.file("bookmarks").string() + ": " + ec.message());
}

}  // namespace

StageEntries program_stages() {
    StageEntries e;
    e.start_up = basic_start_up;
    e.Local_Content_Create = ogl::Local_Content_Create;
    return e;
}

}  // namespace ogl::gui
