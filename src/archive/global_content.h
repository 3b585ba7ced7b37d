// The archive build: the batch scripts, the reference lists, then, as the
// session's switches say, the bookmarks files, the cumulative contents, the
// author index and the rubricator, and last the archive outline.
#pragma once

#include "session/session.h"

namespace ogl {

// Runs the build in its fixed order, stopping at the first step that fails
// (its error travels to the caller as a StageError). Refuses to start with
// "Не могу открыть книгу!" when no contents workbook is open.
void Global_Content_Create(Session& session);

}  // namespace ogl
