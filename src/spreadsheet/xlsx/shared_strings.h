// The shared-strings part (xl/sharedStrings.xml): the texts of a workbook's
// text cells, each cell pointing at its text by place. Reading gives every
// item as a cell; writing keeps a package's own table as it was, each item
// in its place, and appends the texts new to it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "spreadsheet/book.h"

namespace ogl::sheet::xlsx {

// The text of a shared-string item or inline string (<si>, <is>): a plain
// <t>, or the <t> of every rich-text run joined; phonetic runs are not part
// of it. UTF-8.
std::string item_text(const pugi::xml_node& item);

// The items of a shared-strings part, each as a cell of style 0 that the
// cells showing it copy. Throws SheetError naming the part when its XML is
// malformed.
std::vector<Cell> read_shared_strings(const std::string& bytes, const std::string& part);

// The shared-string table being built while the sheets are written. A
// package's own table stays as it was, each item at its place (other parts,
// macro sheets among them, refer to items by place); new texts are appended.
class StringTable {
public:
    // Starts from a package's own table.
    void keep(const std::string& bytes, const std::string& part);
    // The place of a text cell's text.
    int index_of(const Cell& cell) {
        ++count_;
        const bool exact = cell.exact != nullptr;
        auto& index = exact ? exact_index_ : index_;
        const std::string& key = exact ? *cell.exact : cell.value.text_value();
        if (auto found = index.find(key); found != index.end()) return found->second;
        auto [it, added] = index.emplace(key, kept_ + static_cast<int>(list_.size()));
        if (added) list_.push_back({&it->first, exact});
        return it->second;
    }
    // The part: the kept table with the new items after its own, or a new one.
    std::string xml() const;

private:
    std::string items(const std::string& p) const;

    struct Entry {
        const std::string* text;
        bool utf8;  // else Windows-1251
    };
    pugi::xml_document original_;
    int kept_ = 0;
    std::unordered_map<std::string, int> index_;        // Windows-1251 texts
    std::unordered_map<std::string, int> exact_index_;  // texts beyond it, UTF-8
    std::vector<Entry> list_;
    long long count_ = 0;
};

}  // namespace ogl::sheet::xlsx
