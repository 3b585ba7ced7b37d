#include "session/records.h"

#include <algorithm>

#include "common/collate.h"

namespace ogl {

void rubriks_group_element::add_member(std::string name) {
    auto it = std::lower_bound(members.begin(), members.end(), name,
                               [](const std::string& a, const std::string& b) { return collate_compare(a, b) < 0; });
    if (it != members.end() && collate_compare(*it, name) == 0) return;
    members.insert(it, std::move(name));
}

bool rubriks_group_element::has_member(std::string_view name) const {
    auto it = std::lower_bound(members.begin(), members.end(), name,
                               [](const std::string& a, std::string_view b) { return collate_compare(a, b) < 0; });
    return it != members.end() && collate_compare(*it, name) == 0;
}

}  // namespace ogl
