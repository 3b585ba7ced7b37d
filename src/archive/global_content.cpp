#include "archive/global_content.h"

#include "archive/all_authors.h"
#include "archive/all_bookmarks.h"
#include "archive/all_content.h"
#include "archive/all_rubriks.h"
#include "archive/all_search.h"
#include "archive/bat_files.h"
#include "common/lines.h"
#include "index/reference_lists.h"
#include "issue/issue_volumes.h"
#include "issue/volume_page.h"
#include "session/content_book.h"

namespace ogl {

namespace {

void run_steps(Session& session) {
    Ui& ui = *session.ui;
    // "Содержание" is read once and every issue arranged once for all the
    // steps.
    IssueVolumes volumes;
    auto next = [&] {
        ui.progress_step(Ui::Bar::Global);
        ui.process_events();
    };
    ui.progress_setup(Ui::Bar::Global, 0, 6);

    ui.set_status("Создание BAT файлов...");
    Create_Bat_Files(session);
    Load_Composite_Rubriks(session);
    Load_Rubriks_Types(session);
    next();

    if (session.switches.make_bookmarks) {
        ui.set_status("Создание закладок для DJVU...");
        create_local_content(session, volumes);
    }
    next();
    if (session.switches.make_content) {
        ui.set_status("Создание глобального оглавления по номерам...");
        create_all_content(session, volumes);
    }
    // The steps after the contents page need only the rows of "Содержание".
    volumes.forget_volumes();
    next();
    if (session.switches.make_authors) {
        ui.set_status("Создание авторского указателя...");
        create_all_authors(session, &volumes);
    }
    next();
    if (session.switches.make_rubriks) {
        ui.set_status("Создание рубрикатора...");
        create_all_rubriks(session, &volumes);
    }
    next();
    ui.set_status("Создание закладок для файлов all_?????.htm...");
    All_Bookmarks_Create(session);
    ui.set_status("Создание страницы поиска по архиву...");
    All_Search_Create(session, volumes);
    next();

    ui.set_status("Готово");
    ui.progress_finish(Ui::Bar::Local);
    ui.progress_finish(Ui::Bar::Global);
}

}  // namespace

void Global_Content_Create(Session& session) {
    // Every step but the outline reads the contents workbook: without it the
    // build does not start.
    require_content_book(session);
    try {
        run_steps(session);
    } catch (const StageError&) {
        throw;
    } catch (const wb::SheetError& e) {
        // A spreadsheet failure (a missing sheet or issue range name) ends
        // the build with the spreadsheet's own message.
        throw StageError(e.what());
    } catch (const FileWriteError& e) {
        throw StageError(e.what());
    }
}

}  // namespace ogl
