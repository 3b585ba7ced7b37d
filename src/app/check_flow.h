// The check-mode flow behind the button "Открыть файл": open one workbook of
// the contents layout, index it, and write the bookmarks files of its issues
// in the full checking format. Shared by the window and the command line.
#pragma once

#include <functional>
#include <string>

#include "session/session.h"

namespace ogl {

// The button's two states and the captions the window shows. The first click
// binds the button to Local_Content_Create for good (before anything can
// fail), so every later click only rewrites the bookmarks files.
struct CheckFlowState {
    enum class Action { WholeFlow, BookmarksOnly };

    Action action = Action::WholeFlow;
    std::string button_caption = "Открыть файл";
    // Caption of the group box "Оглавление"; the first issue key after a run.
    std::string group_caption = "Оглавление";
    // Called whenever a caption changes, so a window can repaint at once.
    std::function<void()> on_change;
};

// The whole flow, in this order: bind the button to the bookmarks step; open
// the workbook (Open_Content_Book asks for it in check mode); caption the
// button "Построить оглавление заново"; switch the checking format on; index
// the workbook (Initiate_Data: sorts "Содержание", makes the issue range
// names and the issue list, saves it); caption the group box with the first
// issue key (empty without issues); write the bookmarks (Local_Content_Create).
// Failures travel to the caller as they are (StageError and the like).
void btn_simple_volumeClick(Session& session, CheckFlowState& state);

// A click on the button: the whole flow or, once bound, the bookmarks only.
void simple_volume_click(Session& session, CheckFlowState& state);

}  // namespace ogl
