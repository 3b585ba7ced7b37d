#include "app/check_flow.h"

#include "index/initiate_data.h"
#include "issue/volume_page.h"
#include "session/content_book.h"

namespace ogl {

namespace {

void changed(Session& session, const CheckFlowState& state) {
    if (state.on_change) state.on_change();
    session.ui->process_events();
}

void bind_to_bookmarks(Session& session, CheckFlowState& state) {
    if (state.action == CheckFlowState::Action::BookmarksOnly) return;
    state.action = CheckFlowState::Action::BookmarksOnly;
    state.button_caption = "Построить оглавление заново";
    changed(session, state);
}

}  // namespace

CheckFlowSteps::CheckFlowSteps()
    : Open_Content_Book(ogl::Open_Content_Book),
      Initiate_Data(ogl::Initiate_Data),
      Local_Content_Create(ogl::Local_Content_Create) {}

void btn_simple_volumeClick(Session& session, CheckFlowState& state) {
    try {
        state.steps.Open_Content_Book(session);
    } catch (...) {
        if (session.content_book) bind_to_bookmarks(session, state);
        throw;
    }
    bind_to_bookmarks(session, state);
    session.debug_mode = true;
    changed(session, state);
    state.steps.Initiate_Data(session);
    state.group_caption = session.issue_list.empty() ? std::string() : session.issue_list[0];
    changed(session, state);
    state.steps.Local_Content_Create(session);
}

void simple_volume_click(Session& session, CheckFlowState& state) {
    if (state.action == CheckFlowState::Action::WholeFlow)
        btn_simple_volumeClick(session, state);
    else
        state.steps.Local_Content_Create(session);
}

}  // namespace ogl
