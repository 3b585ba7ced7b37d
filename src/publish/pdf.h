// PDF files of the PDF edition, with libqpdf: an issue's outline put into its
// PDF, and an archive page printed by the browser made into the edition's
// page (relative links, the archive outline, no time stamps).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "publish/outline.h"

namespace ogl::publish {

// A PDF that cannot be read or written; the text is Windows-1251, the
// library's own words after it.
class PdfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of the PDF `pdf` with `outline` as its outline and nothing else
// changed: titles as PDF text strings (every character kept), "#18" a
// destination on page 18 (an entry whose page the file lacks, or "#", gets
// none), any other link a URI action as written; entries with children
// closed. The same input gives the same bytes.
std::string pdf_with_outline(const std::filesystem::path& pdf, const Outline& outline);

// The name of the copy of the page `page` ("all_authors") that the browser
// prints: the page beside it, under a name that starts with a dot.
inline std::string print_copy_name(const std::string& page) { return "." + page + ".print.htm"; }

// The bytes of a PDF printed by the browser from an archive page, made into a
// page of the PDF edition: every link into `folder` (an absolute path) made
// relative to it, `outline` (when given) as its outline, shown when the file
// is opened, the times of the printing left out, and the producer named.
// `printed` is named after the page ("all_authors.pdf"). A title that is only
// the name of the printed copy is left out, with the request to show it: the
// browser itself puts it there for a page without a title of its own, its
// headless shell does not, and a reader would see a scratch file's name.
std::string edition_page(const std::filesystem::path& printed, const std::filesystem::path& folder,
                         const Outline* outline);

// Whether a PDF is a page that edition_page made (and so no input for DjVu).
bool is_edition_page(const std::filesystem::path& pdf);

// The outline of a PDF read back: "#N" for a destination on page N, the URI of
// a URI action, "#" for neither.
Outline pdf_outline(const std::filesystem::path& pdf);

// The URIs of the link annotations of a PDF, page by page ("<page>\t<uri>").
std::vector<std::string> pdf_links(const std::filesystem::path& pdf);

}  // namespace ogl::publish
