/*
 * Keeps the log as a vector of entries, each numbered by its position. Every append or clear calls
 * on_change. lines() formats the entries, and save() writes those lines through a LineList.
 */
#include "session/error_log.h"

#include "common/format.h"
#include "common/lines.h"

namespace ogl {

void ErrorLog::Add_Error(const std::string& year, const std::string& number, const std::string& page,
                         const std::string& message) {
    ErrorEntry e;
    // The number is the new size, so numbering starts again at 1 after clear(): the third entry
    // added gets "3".
    e.number = std::to_string(entries_.size() + 1);
    e.journal = Format("%s, №%s", {year, number});
    e.page = page;
    e.message = message;
    entries_.push_back(std::move(e));
    if (on_change) on_change();
}

void ErrorLog::clear() {
    entries_.clear();
    if (on_change) on_change();
}

std::vector<std::string> ErrorLog::lines() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(Format("%s: %s, %s, %s", {e.number, e.journal, e.page, e.message}));
    return out;
}

void ErrorLog::save(const std::filesystem::path& path) const {
    LineList list;
    for (auto& l : lines()) list.add(std::move(l));
    list.save(path);
}

}  // namespace ogl
