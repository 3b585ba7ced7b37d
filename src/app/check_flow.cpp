#include "app/check_flow.h"

#include "app/content_book.h"
#include "index/initiate_data.h"
#include "issue/volume_page.h"

namespace ogl {

namespace {

void changed(Session& session, const CheckFlowState& state) {
    if (state.on_change) state.on_change();
    session.ui->process_events();
}

}  // namespace

void btn_simple_volumeClick(Session& session, CheckFlowState& state) {
    state.action = CheckFlowState::Action::BookmarksOnly;
    Open_Content_Book(session);
    state.button_caption = "Построить оглавление заново";
    changed(session, state);
    session.chk_debug_mode = true;
    Initiate_Data(session);
    state.group_caption = session.edt_volumes.empty() ? std::string() : session.edt_volumes[0];
    changed(session, state);
    Local_Content_Create(session);
}

void simple_volume_click(Session& session, CheckFlowState& state) {
    if (state.action == CheckFlowState::Action::WholeFlow)
        btn_simple_volumeClick(session, state);
    else
        Local_Content_Create(session);
}

}  // namespace ogl
