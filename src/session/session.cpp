/*
 * Sorts the issue list by collation key and picks the contents workbook file of the application
 * folder.
 */
#include "session/session.h"

#include <algorithm>

#include "common/collate.h"
#include "common/cp1251.h"
#include "workbook/workbook.h"

namespace ogl {

void IssueList::sort() {
    // The order of the engine's sort for texts, so the list reads as the
    // sorted sheet does.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(items_.size());
    // Each key is computed once per item instead of once per comparison; items are moved out here
    // and moved back after sorting.
    for (std::string& item : items_) keyed.emplace_back(collate_key(item), std::move(item));
    // The stable sort keeps items with equal keys in the order they were added.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) items_[i] = std::move(keyed[i].second);
}

std::filesystem::path Session::content_book_file() const {
    const std::filesystem::path xls = file("content.xls");
    const std::filesystem::path xlsx = file("content.xlsx");
    std::error_code ec;
    // content.xlsx is chosen only when content.xls is missing and content.xlsx exists; an exists()
    // error counts as missing, and otherwise the .xls path is returned.
    if (!std::filesystem::exists(xls, ec) && std::filesystem::exists(xlsx, ec)) return xlsx;
    return xls;
}

std::string Session::content_book_name() const {
    const std::filesystem::path path = content_book ? content_book->path() : content_book_file();
    // The name is converted to Windows-1251, the encoding of texts shown to the user.
    return cp1251::from_utf8(path.filename().string());
}

}  // namespace ogl
