// The error log: every problem a stage finds in the contents becomes one
// entry (number, issue, page, message) and the stage goes on.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ogl {

struct ErrorEntry {
    std::string number;   // "1", "2", ... from 1 after every clear
    std::string journal;  // "%s, №%s" with year and issue number
    std::string page;
    std::string message;
};

class ErrorLog {
public:
    // Appends one entry. Texts are taken as they stand.
    void Add_Error(const std::string& year, const std::string& number, const std::string& page,
                   const std::string& message);
    void clear();
    const std::vector<ErrorEntry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The saved-file lines: "%s: %s, %s, %s" per entry.
    std::vector<std::string> lines() const;
    // Writes the saved-file form (cp1251, CR LF after every line; an empty
    // log writes an empty file).
    void save(const std::filesystem::path& path) const;
    // Called after every change (the window redraws its list).
    std::function<void()> on_change;

private:
    std::vector<ErrorEntry> entries_;
};

}  // namespace ogl
