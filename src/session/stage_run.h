// What every stage that writes into the archive folder does first and last:
// it takes the archive's lock (archive_lock.h) before it reads anything and
// lets it go when it ends, however it ends; a stage that saves the contents
// workbook first makes sure the spreadsheet program does not have it open.
#pragma once

#include "session/archive_lock.h"
#include "session/session.h"

namespace ogl {

class StageRun {
public:
    // Throws StageError when the archive is busy or, for collect, index and
    // restore in build mode, when the contents workbook is open in the
    // spreadsheet program (content_book.h: refuse_if_open_elsewhere).
    StageRun(Session& session, Stage stage);
    ~StageRun();
    StageRun(const StageRun&) = delete;
    StageRun& operator=(const StageRun&) = delete;

private:
    Session& session_;
    bool ignore_before_;
    ArchiveLock lock_;
};

}  // namespace ogl
