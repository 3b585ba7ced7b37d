// Publishing: the last step of the archive, done on Linux by the program
// itself. The bookmarks files become the outlines of the issues' DjVu files,
// and the archive pages become DjVu documents with relative links and the
// archive outline.
//
// Issues: for every item of the issue list (as the archive build takes it),
// the outline of <folder>/<year>/<file key>.djvu becomes the tree of
// bookmarks/<file key>.htm. Pages: for all_authors, all_rubriks and
// all_content, <name>.pdf (printed from <name>.htm by headless Chromium when
// there is no PDF) is converted by pdf2djvu into <name>.djvu, its links to the
// archive's files made relative to the folder, and the outline of
// all_bookmarks.htm put in.
//
// Every DjVu file is changed on a copy beside it that is renamed over it, so
// a failure leaves the previous file. The outside programs run with argument
// lists, never through a shell.
#pragma once

#include "session/session.h"

namespace ogl {

struct PublishOptions {
    bool issues = true;  // the outlines of the issues' DjVu (or PDF) files
    bool pages = true;   // all_authors.djvu, all_rubriks.djvu, all_content.djvu (or .pdf)
    // The PDF edition: the outlines go into <year>/<file key>.pdf (with
    // libqpdf, no outside program), and the pages are printed to
    // all_authors.pdf, all_rubriks.pdf and all_content.pdf with relative
    // links and the archive outline. A PDF whose outline is already its
    // bookmarks file's is left untouched.
    bool pdf = false;
};

// Runs the publishing. Stops before changing anything with a StageError
// when a program it needs is missing (the message names the Debian package)
// or, for the issues, when no contents workbook is open. A missing or
// unreadable DjVu file, a missing bookmarks file or a page that fails to
// convert is one entry of the error log, and the work goes on.
void Publish_DjVu(Session& session, const PublishOptions& options = {});

}  // namespace ogl
