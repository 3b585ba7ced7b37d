// DjVu outlines from the bookmarks pages: the nested lists of a bookmarks file
// (an issue's bookmarks/<file key>.htm, or all_bookmarks.htm) read as a tree,
// and that tree written as a djvused outline.
//
// A bookmarks page is Windows-1251 HTML: "<ul>" opens a list, "<li><a
// href="#18">title</a></li>" is one entry, and a "<ul>" that follows an entry
// holds that entry's children. Titles keep their text only (tags dropped,
// HTML entities decoded, white space collapsed) and become UTF-8; links stay
// as the page has them ("#18" is page 18).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ogl::publish {

struct OutlineItem {
    std::string title;  // UTF-8
    std::string url;    // as in the page, entities decoded; "#" when the entry has no link
    std::vector<OutlineItem> children;

    bool operator==(const OutlineItem&) const = default;
};

using Outline = std::vector<OutlineItem>;

// The tree of a bookmarks page (Windows-1251 bytes). Never fails: text outside
// any entry is ignored, a list with no entry before it adds its entries to the
// enclosing list, lists nested deeper than kMaxDepth stay at that depth.
Outline parse_bookmarks(std::string_view html);
inline constexpr int kMaxDepth = 32;

// A string for djvused's scripts: between double quotes, '"' and '\' escaped
// with a backslash, control characters and every byte outside printable
// ASCII as a three-digit octal escape.
std::string djvused_string(std::string_view bytes);

// The djvused script that makes `outline` the document's outline: the
// "set-outline" command followed by the (bookmarks ...) expression and the
// line "." that ends it; for an empty outline "remove-outline", since djvused
// refuses an empty (bookmarks). Every line ends with "\n".
std::string outline_script(const Outline& outline);

}  // namespace ogl::publish
