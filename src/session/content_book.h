// The contents workbook as every stage and front end meets it: its file, the
// message of a failure to open it, the check that it is open, and opening it
// with the issue list filled from its defined names.
#pragma once

#include <filesystem>

#include "session/session.h"

namespace ogl {

// The message of every failure to open the contents workbook (or an issue
// workbook during collection).
inline constexpr const char* kCannotOpenBook = "Не могу открыть книгу!";

// The open contents workbook; throws StageError "Не могу открыть книгу!"
// (with `detail`, when given) when none is open.
wb::Workbook& require_content_book(Session& session, const char* detail = nullptr);

// Opens the workbook the program works on from then on and fills
// `issue_list`: one item per defined name, the name without its first four
// characters ("vol_1995_05" -> "1995_05"), sorted, the first one selected.
//
// Build mode opens app_folder/"content.xls", or "content.xlsx" when only that
// one is there (both there: "content.xls", and content_book_note says so);
// check mode asks for one file
// through ui->choose_files(app_folder, false) (cancelling fails). Does nothing
// more when there is no spreadsheet connection or a contents workbook is
// already open (the question is still asked in check mode).
//
// Throws StageError "Не могу открыть книгу!" (with the reason as its detail)
// when the file cannot be opened (content_book stays empty and the list as it
// was) or its names cannot be read (content_book stays set, the list holds
// the items read so far, unsorted).
void Open_Content_Book(Session& session);

// Stops with StageError when the spreadsheet program's lock file beside
// `workbook` says an editor has it open there (its message names who, and asks
// to save and close it there), unless session.ignore_spreadsheet_lock is set
// or the user, asked in the window, goes on all the same (then it is set for
// the rest of the run).
void refuse_if_open_elsewhere(Session& session, const std::filesystem::path& workbook);

// Saves `book` in place, as every stage that changes the contents workbook
// does: refused while the spreadsheet program has the file open (see above);
// in build mode the version it replaces is kept in the archive's backups
// (backups.h), named for session.stage. The engine keeps <name>.bak, refuses
// a file changed by another program since it was read, and replaces the file
// in one step keeping its permissions. Throws what the engine throws
// (wb::SheetError) or StageError.
void Save_Content_Book(Session& session, wb::Workbook& book);

// Makes the spreadsheet application visible and usable. The embedded engine
// has no window, so there is nothing to do; kept so the stages read as the
// workflow they follow.
void Excel_Show(Session& session);

}  // namespace ogl
