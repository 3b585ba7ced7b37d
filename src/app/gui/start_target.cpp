/*
 * Sorts the start argument into a folder, a contents workbook, another spreadsheet, or something
 * unusable. For a spreadsheet that is not the contents workbook, it looks for the archive folder
 * in the workbook's own folder and up to two levels above. A folder counts as an archive when it
 * holds a contents workbook or the simple-mode marker.
 */
#include "app/gui/start_target.h"

#include <QDir>
#include <QFileInfo>

namespace ogl::gui {

bool is_archive_folder(const QString& folder) {
    const QDir dir(folder);
    for (const char* name : {"content.xls", "content.xlsx", "!simple_mode.txt"})
        if (dir.exists(QString::fromLatin1(name))) return true;
    return false;
}

StartTarget start_target(const QString& argument) {
    StartTarget t;
    const QFileInfo info(argument);
    // A missing path keeps the default kind, Missing, with folder and workbook left empty.
    if (!info.exists()) return t;
    if (info.isDir()) {
        t.kind = StartTarget::Kind::Folder;
        t.folder = info.absoluteFilePath();
        return t;
    }
    const QString suffix = info.suffix().toLower();
    // Both checks ignore case, so "Issue.XLSX" and "CONTENT.XLS" are recognised.
    if (!info.isFile() || (suffix != "xls" && suffix != "xlsx")) {
        t.kind = StartTarget::Kind::Unknown;
        return t;
    }
    const QString name = info.fileName().toLower();
    if (name == "content.xls" || name == "content.xlsx") {
        t.kind = StartTarget::Kind::ContentsBook;
        t.folder = info.absolutePath();
        return t;
    }
    // An issue workbook lies in the archive folder or below it (issues/).
    t.kind = StartTarget::Kind::IssueWorkbook;
    t.workbook = info.absoluteFilePath();
    QDir dir = info.absoluteDir();
    // Checks the workbook's folder, its parent and its grandparent. When none holds an archive, or
    // cdUp fails at the root, folder stays empty.
    for (int up = 0; up < 3; ++up) {
        if (is_archive_folder(dir.absolutePath())) {
            t.folder = dir.absolutePath();
            break;
        }
        if (!dir.cdUp()) break;
    }
    return t;
}

}  // namespace ogl::gui
