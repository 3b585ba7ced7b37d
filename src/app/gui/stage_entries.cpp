/*
 * Builds the table of real stages that the window's buttons call. Most entries name the ogl
 * functions directly. start_up and Publish_DjVu are wrapped in lambdas so that they fit the
 * table's signatures.
 */
#include "app/gui/stage_entries.h"

#include "app/startup.h"
#include "archive/global_content.h"
#include "collect/collect_data.h"
#include "index/initiate_data.h"
#include "issue/volume_page.h"
#include "publish/publish.h"
#include "session/content_book.h"

namespace ogl::gui {

StageEntries program_stages() {
    StageEntries e;
    // The lambda leaves force_simple_mode at its default, so the mode comes from the marker file.
    e.start_up = [](Session& s, const std::filesystem::path& folder) { ogl::start_up(s, folder); };
    e.shut_down = ogl::shut_down;
    e.Open_Content_Book = ogl::Open_Content_Book;
    e.btn_Collect_DataClick = ogl::btn_Collect_DataClick;
    e.Initiate_Data = ogl::Initiate_Data;
    e.Global_Content_Create = ogl::Global_Content_Create;
    e.Local_Content_Create = ogl::Local_Content_Create;
    // The PDF choice is read from the session on each call, not when the table is built.
    e.Publish_DjVu = [](Session& s) {
        PublishOptions options;
        options.pdf = s.issue_files == layout::IssueFiles::Pdf;
        ogl::Publish_DjVu(s, options);
    };
    return e;
}

}  // namespace ogl::gui
