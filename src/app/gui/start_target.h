// What the window was started on: a folder, or a file handed over by the
// desktop (the menu entry passes the file the user opened with the program).
#pragma once

#include <QString>

namespace ogl::gui {

struct StartTarget {
    enum class Kind {
        Folder,         // the archive folder itself
        ContentsBook,   // content.xls or content.xlsx: its folder is the archive
        IssueWorkbook,  // another .xls/.xlsx: offered for collection in its archive
        Unknown,        // none of these: said, and the program ends
        Missing,        // no such file or folder
    };
    Kind kind = Kind::Missing;
    // The archive folder: the folder itself, the contents workbook's folder,
    // or for an issue workbook the nearest folder above it that holds an
    // archive (empty when none does: the user chooses one).
    QString folder;
    // The issue workbook to offer for collection.
    QString workbook;
};

// A folder "holds an archive" when it has a contents workbook or the check
// mode's marker.
bool is_archive_folder(const QString& folder);

StartTarget start_target(const QString& argument);

}  // namespace ogl::gui
