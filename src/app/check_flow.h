// The check-mode flow behind the button "Открыть файл": open one workbook of
// the contents layout, index it, and write the bookmarks files of its issues
// in the full checking format. The window's button and the command line's
// `check` both run it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// The button's two states and the captions the window shows. The button
// passes to its second state, where a click only rewrites the bookmarks
// files of the workbook still open, once a check has succeeded; after a
// failure the workbook is let go and the next click chooses one again.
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
// for it in check mode); switch the checking format on; index the workbook
// (Initiate_Data: sorts "Содержание", makes the issue range names and the
// issue list, saves it); caption the group box with the first issue key
// (empty without issues); write the bookmarks (Local_Content_Create); then
// bind the button to the bookmarks step, caption it "Построить оглавление
// заново" and show the result (show_check_result). A failure closes the
// workbook, leaves the button as it was and travels to the caller as it is
// (StageError and the like).
void btn_simple_volumeClick(Session& session, CheckFlowState& state);

// A click on the button: the whole flow or, once bound, the bookmarks only
// (and their result).
void simple_volume_click(Session& session, CheckFlowState& state);

// Leaves the open workbook for another: closes it, puts the button back in
// its first state and runs the whole flow (the dialog asks for the file).
void choose_another_workbook(Session& session, CheckFlowState& state);

// The bookmarks files of the issue list that are in the bookmarks folder, in
// the list's order.
std::vector<std::filesystem::path> check_result(const Session& session);
// The result of a check: the status names how many bookmarks files were
// written and where, and the preview shows the first of them.
void show_check_result(Session& session);

}  // namespace ogl
