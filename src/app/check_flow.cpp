/*
 * Runs the check-mode flow through the three replaceable stages in `state.steps` and keeps the
 * button's state and captions in `CheckFlowState`. `btn_simple_volumeClick` calls the stages in
 * order and announces each caption change through `changed`, which calls `on_change` and then the
 * Ui's event pump. On any exception it closes the workbook and restores the group caption before
 * rethrowing. Only a run with no exception moves the state to `BookmarksOnly`, after which
 * `simple_volume_click` reruns just `Local_Content_Create`. `check_result` and `show_check_result`
 * look on disk for the bookmarks files of the issue list.
 */
#include "app/check_flow.h"

#include <system_error>

#include "common/cp1251.h"
#include "common/format.h"
#include "index/initiate_data.h"
#include "issue/volume_page.h"
#include "session/content_book.h"
#include "workbook/layout.h"

namespace ogl {

namespace {

// `on_change` may be empty, so it is tested first; `process_events` runs after it so the window
// can show the new caption before the next stage starts.
void changed(Session& session, const CheckFlowState& state) {
    if (state.on_change) state.on_change();
    session.ui->process_events();
}

// The workbook of a check that did not finish, or of one the user leaves for
// another, is closed (the stages saved what they changed), so that the next
// click opens the one then chosen.
void release_workbook(Session& session) {
    // The workbook is closed only when both the book and the application exist, but the pointer is
    // reset either way, so the next `Open_Content_Book` starts with no book held.
    if (session.content_book && session.excel_app) session.excel_app->close(session.content_book);
    session.content_book.reset();
}

// Sets all three fields back to the values a new `CheckFlowState` starts with, so the run that
// follows behaves like a first click.
void to_first_state(Session& session, CheckFlowState& state) {
    state.action = CheckFlowState::Action::WholeFlow;
    state.button_caption = "Открыть файл";
    state.group_caption = "Оглавление";
    changed(session, state);
}

}  // namespace

// The `ogl::` qualification names the free functions, not the members of the same names being
// initialised here.
CheckFlowSteps::CheckFlowSteps()
    : Open_Content_Book(ogl::Open_Content_Book),
      Initiate_Data(ogl::Initiate_Data),
      Local_Content_Create(ogl::Local_Content_Create) {}

std::vector<std::filesystem::path> check_result(const Session& session) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const std::string& key : session.issue_list.items()) {
        const std::string file_key = layout::file_key(key);
        // Keys whose file key fails `is_safe_key` get no file looked up at all.
        if (!layout::is_safe_key(file_key)) continue;
        const std::filesystem::path file =
            session.file("bookmarks") / std::filesystem::path(cp1251::to_utf8(file_key + ".htm"));
        // Passing `ec` keeps `is_regular_file` from throwing, so a path that cannot be examined
        // counts as absent rather than ending the check.
        if (std::filesystem::is_regular_file(file, ec)) out.push_back(file);
    }
    return out;
}

void show_check_result(Session& session) {
    const auto written = check_result(session);
    // An empty result has two causes, told apart here: no issues at all, or issues whose files
    // were not found.
    if (written.empty()) {
        session.ui->set_status(session.issue_list.empty() ? "Проверка закончена: в книге нет номеров"
                                                          : "Проверка закончена: файлы закладок не записаны");
        return;
    }
    // For example, three files found give the count 3 and the folder path; the preview gets the
    // first file in issue-list order.
    session.ui->set_status(Format("Проверка закончена: файлов закладок %d, в папке %s",
                                  {static_cast<int>(written.size()), cp1251::path_text(session.file("bookmarks"))}));
    session.ui->show_page(written.front());
}

void btn_simple_volumeClick(Session& session, CheckFlowState& state) {
    try {
        state.steps.Open_Content_Book(session);
        // Set after the workbook opens and before the indexing and bookmarks stages, then
        // announced through `changed`.
        session.debug_mode = true;
        changed(session, state);
        state.steps.Initiate_Data(session);
        // With no issues the caption becomes empty, not "Оглавление"; the catch below restores it
        // only if a failure follows.
        state.group_caption = session.issue_list.empty() ? std::string() : session.issue_list[0];
        changed(session, state);
        state.steps.Local_Content_Create(session);
    } catch (...) {
        // `throw;` rethrows the same exception object; `action` and `button_caption` are left
        // alone, so the next click runs the whole flow again.
        release_workbook(session);
        if (state.group_caption != "Оглавление") {
            state.group_caption = "Оглавление";
            changed(session, state);
        }
        throw;
    }
    // Reached only when all three stages returned normally.
    state.action = CheckFlowState::Action::BookmarksOnly;
    state.button_caption = "Построить оглавление заново";
    changed(session, state);
    show_check_result(session);
}

void simple_volume_click(Session& session, CheckFlowState& state) {
    if (state.action == CheckFlowState::Action::WholeFlow) {
        btn_simple_volumeClick(session, state);
        return;
    }
    // Relies on the workbook kept open by the last successful run; a failure here propagates
    // without the release that the whole flow does.
    state.steps.Local_Content_Create(session);
    show_check_result(session);
}

void choose_another_workbook(Session& session, CheckFlowState& state) {
    // The book is closed first, so the `Open_Content_Book` inside the whole flow has no book held
    // and asks for one.
    release_workbook(session);
    to_first_state(session, state);
    btn_simple_volumeClick(session, state);
}

}  // namespace ogl
