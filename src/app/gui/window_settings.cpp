/*
 * Remembers the window geometry and, per archive folder and dialog, the last folder used.
 * Everything is stored through QSettings under one organisation and application name. Each
 * function opens its own QSettings object, so no settings state is held between calls.
 */
#include "app/gui/window_settings.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSettings>

#include "app/gui/qt_text.h"

namespace ogl::gui {

namespace {

QSettings open_settings() { return QSettings(QStringLiteral("oglavlenie"), QStringLiteral("oglavlenie")); }

// One key per archive and dialog: the folder's path hashed, so that any path
// makes a valid key.
QString folder_key(const char* dialog, const std::filesystem::path& app_folder) {
    // The key is built from the first 16 hex digits of the SHA-1 of the folder's UTF-8 path. For
    // the dialog "issues" it reads "folders/" followed by those digits and "_issues".
    const QByteArray hash =
        QCryptographicHash::hash(qpath(app_folder).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("folders/") + QString::fromLatin1(hash) + QLatin1Char('_') + QLatin1String(dialog);
}

}  // namespace

QByteArray saved_geometry() { return open_settings().value(QStringLiteral("window/geometry")).toByteArray(); }

void save_geometry(const QByteArray& geometry) {
    open_settings().setValue(QStringLiteral("window/geometry"), geometry);
}

QString last_folder(const char* dialog, const std::filesystem::path& app_folder, const QString& fallback) {
    const QString folder = open_settings().value(folder_key(dialog, app_folder)).toString();
    // A stored folder that has since been removed, or is no longer a directory, gives the fallback
    // instead.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    return fallback;
}

void remember_folder(const char* dialog, const std::filesystem::path& app_folder, const QString& chosen) {
    if (chosen.isEmpty()) return;
    // Stores the absolute path of the folder that holds chosen, not chosen itself. An empty choice
    // leaves the old value in place.
    open_settings().setValue(folder_key(dialog, app_folder), QFileInfo(chosen).absolutePath());
}

}  // namespace ogl::gui
