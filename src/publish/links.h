// Links of a converted archive page made relative to the archive folder.
//
// The browser that prints a page to PDF turns every link to another file into
// an absolute URL, "file:///srv/pub%20архив/1995/1995_06.djvu", percent-
// encoded; the converter keeps it. The archive is read wherever it is copied,
// so the folder's own prefix is taken off, leaving "1995/1995_06.djvu".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace ogl::publish {

// The annotation script printed by `djvused -e output-ant` with every string
// that is a file: URL inside `folder` (an absolute path) replaced by the part
// after the folder, as encoded in the URL. Other strings and every other byte
// stay as they are. `changed` (when given) counts the links rewritten.
std::string relative_links(std::string_view ant_script, const std::filesystem::path& folder, int* changed = nullptr);

// The same script with the link areas that the browser cut into pieces side by
// side on one line (the same link, the same comment and shape, one piece
// beginning where the one before it ends) joined into one area. The browser
// cuts a link differently from one run to the next; joined, a page converted
// twice gives the same annotations. `joined` (when given) counts the pieces
// taken into the one before them.
std::string join_link_pieces(std::string_view ant_script, int* joined = nullptr);

// The file: URL of an absolute path, percent-encoded as a browser writes it:
// every byte but ASCII letters, digits, "/", "-", "_", "." and "~".
std::string file_url(const std::filesystem::path& path);

}  // namespace ogl::publish
