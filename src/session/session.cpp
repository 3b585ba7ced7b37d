#include "session/session.h"

#include <algorithm>

#include "common/collate.h"

namespace ogl {

void IssueList::sort() {
    // The order of the engine's sort for texts, so the list reads as the
    // sorted sheet does.
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(items_.size());
    for (std::string& item : items_) keyed.emplace_back(collate_key(item), std::move(item));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i) items_[i] = std::move(keyed[i].second);
}

}  // namespace ogl
