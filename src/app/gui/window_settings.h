// What the window remembers between runs, in the user's configuration
// (~/.config/oglavlenie/oglavlenie.conf): its size and place on the screen,
// and per archive folder the folder each file dialog was last left in.
#pragma once

#include <QByteArray>
#include <QString>
#include <filesystem>

namespace ogl::gui {

// The window's geometry as QWidget::saveGeometry gives it; empty when none is kept.
QByteArray saved_geometry();
void save_geometry(const QByteArray& geometry);

// The folder the dialog `dialog` ("issues", "workbook", "errors") was last
// left in for the archive `app_folder`, while it still exists; else `fallback`.
QString last_folder(const char* dialog, const std::filesystem::path& app_folder, const QString& fallback);
// Remembers the folder of `chosen` (a file) for that dialog and archive.
void remember_folder(const char* dialog, const std::filesystem::path& app_folder, const QString& chosen);

}  // namespace ogl::gui
