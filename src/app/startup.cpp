/*
 * Sets up and tears down a session's shared resources: the application folder, the bookmarks
 * folder, the spreadsheet engine, the mode and the contents workbook. start_up keeps only the
 * first failure in an exception_ptr and carries on. Every later step therefore still runs before
 * that failure is rethrown.
 */
#include "app/startup.h"

#include <exception>

#include "common/cp1251.h"
#include "common/os_error.h"
#include "session/content_book.h"
#include "spreadsheet/engine.h"

namespace ogl {

void start_up(Session& session, const std::filesystem::path& app_folder, std::optional<bool> force_simple_mode) {
    std::exception_ptr failure;
    session.app_folder = app_folder;

    std::error_code ec;
    const std::filesystem::path bookmarks = session.file("bookmarks");
    // A creation failure is remembered rather than thrown, so the engine and the mode are still
    // set up.
    if (!std::filesystem::is_directory(bookmarks, ec)) {
        std::filesystem::create_directories(bookmarks, ec);
        if (ec)
            failure = std::make_exception_ptr(
                StageError("Не могу создать папку " + cp1251::path_text(bookmarks), os_error_text(ec)));
    }

    // An engine already attached is reused rather than replaced.
    if (!session.excel_app) session.excel_app = std::make_unique<sheet::Engine>();
    Excel_Show(session);

    session.simple_mode =
        force_simple_mode ? *force_simple_mode : std::filesystem::exists(session.file("!simple_mode.txt"), ec);
    if (!session.simple_mode) {
        try {
            Open_Content_Book(session);
        } catch (...) {
            // A bookmarks-folder failure takes precedence. The workbook's error is kept only when
            // nothing failed before it.
            if (!failure) failure = std::current_exception();
        }
    }
    session.composite_rubriks.clear();
    if (failure) std::rethrow_exception(failure);
}

void shut_down(Session& session) {
    // The workbook is closed through the engine only while both exist. Every pointer is reset
    // afterwards either way.
    if (session.content_book && session.excel_app) session.excel_app->close(session.content_book);
    session.content_book.reset();
    session.source_book.reset();
    session.excel_app.reset();
    session.composite_rubriks.clear();
}

}  // namespace ogl
