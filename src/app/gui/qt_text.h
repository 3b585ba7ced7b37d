// Texts at the edge of the window: the program keeps every text as
// Windows-1251 bytes, Qt works in UTF-16. Every caption, message and text of
// a stage passes through these helpers on its way in or out of a widget.
#pragma once

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

namespace ogl::gui {

// A Windows-1251 text as a QString.
QString qs(std::string_view cp1251_text);
// A QString as Windows-1251 ('?' for characters the code page lacks).
std::string cp(const QString& text);

// A message that may mix Windows-1251 text with file names in the system's
// own encoding (UTF-8), as the messages of failed file operations do: runs of
// two or more multi-byte UTF-8 characters are read as UTF-8, every other byte
// as Windows-1251.
QString qs_message(std::string_view bytes);

// File names: the system's encoding on both sides.
QString qpath(const std::filesystem::path& path);
std::filesystem::path fspath(const QString& path);

}  // namespace ogl::gui
