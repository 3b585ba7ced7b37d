#include "session/session.h"

#include <algorithm>

#include "common/cp1251.h"

namespace ogl {

void IssueList::sort() {
    std::stable_sort(items_.begin(), items_.end(), [](const std::string& a, const std::string& b) {
        return cp1251::upper(a) < cp1251::upper(b);
    });
}

}  // namespace ogl
