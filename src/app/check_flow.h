// The check-mode flow behind the button "Открыть файл": open one workbook of
// the contents layout, index it, and write the bookmarks files of its issues
// in the full checking format. The window's button and the command line's
// `check` both run it.
#pragma once

#include <functional>
#include <string>

#include "session/session.h"

namespace ogl {

// The stages the flow runs, the program's own unless replaced (the window's
// tests put stages of their own in their place).
struct CheckFlowSteps {
    CheckFlowSteps();
    std::function<void(Session&)> Open_Content_Book;
    std::function<void(Session&)> Initiate_Data;
    std::function<void(Session&)> Local_Content_Create;
};

// The button's two states and the captions the window shows. Once a workbook
// is open the button is bound to Local_Content_Create for good, so every
// later click only rewrites the bookmarks files; a cancelled or failed choice
// of the workbook leaves it able to choose again.
struct CheckFlowState {
    enum class Action { WholeFlow, BookmarksOnly };

    Action action = Action::WholeFlow;
    std::string button_caption = "Открыть файл";
    // Caption of the group box "Оглавление"; the first issue key after a run.
    std::string group_caption = "Оглавление";
    // Called whenever a caption or the checking format changes, so a window
    // can show it at once.
    std::function<void()> on_change;
    CheckFlowSteps steps;
};

// The whole flow, in this order: open the workbook (Open_Content_Book asks
// for it in check mode); once one is open, even when the opening failed
// afterwards, bind the button to the bookmarks step and caption it
// "Построить оглавление заново"; switch the checking format on; index the
// workbook (Initiate_Data: sorts "Содержание", makes the issue range names and
// the issue list, saves it); caption the group box with the first issue key
// (empty without issues); write the bookmarks (Local_Content_Create).
// Failures travel to the caller as they are (StageError and the like).
void btn_simple_volumeClick(Session& session, CheckFlowState& state);

// A click on the button: the whole flow or, once bound, the bookmarks only.
void simple_volume_click(Session& session, CheckFlowState& state);

}  // namespace ogl
