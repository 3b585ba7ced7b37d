#include "session/records.h"

#include "workbook/layout.h"

#include <algorithm>

#include "common/collate.h"

namespace ogl {

TMyContent content_row(const wb::Block& block, int row) {
    TMyContent c;
    c.rubric = block.text(row, layout::kColRubric);
    c.author = block.text(row, layout::kColAuthor);
    c.title = block.text(row, layout::kColTitle);
    c.page = block.text(row, layout::kColPage);
    c.link = block.text(row, layout::kColLink);
    c.number = block.text(row, layout::kColNumber);
    c.year = block.text(row, layout::kColYear);
    return c;
}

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
