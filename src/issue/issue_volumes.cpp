#include "issue/issue_volumes.h"

#include "session/session.h"
#include "workbook/layout.h"

namespace ogl {

const std::vector<TMyContent>& IssueVolumes::contents(Session& session) {
    if (!contents_) {
        if (!session.content_book) throw wb::SheetError("Книга с оглавлением не открыта");
        wb::Block block = session.content_book->worksheet(layout::kContents).read_used();
        // An empty sheet still has a used range of its one empty cell A1.
        if (block.blank()) block = wb::Block();
        auto rows = std::make_unique<std::vector<TMyContent>>(static_cast<std::size_t>(block.rows()) + 1);
        for (int r = 1; r <= block.rows(); ++r) (*rows)[static_cast<std::size_t>(r)] = content_row(block, r);
        contents_ = std::move(rows);
    }
    return *contents_;
}

std::vector<TMyContent> IssueVolumes::read_rows(Session& session, const std::string& key) {
    if (!session.content_book) throw wb::SheetError("Книга с оглавлением не открыта");
    wb::Worksheet& sheet = session.content_book->worksheet(layout::kContents);
    const wb::Range range = session.content_book->name_range(layout::issue_range_name(key));
    // The name covers the issue's rows of "Содержание" (columns A to G).
    const std::vector<TMyContent>& all = contents(session);
    if (range.first_row >= 1 && range.first_row <= range.last_row &&
        static_cast<std::size_t>(range.last_row) < all.size()) {
        return std::vector<TMyContent>(all.begin() + range.first_row, all.begin() + range.last_row + 1);
    }
    // Rows past the used range (empty) or a range no sheet has: as read.
    const wb::Block block = sheet.read(wb::Range{sheet.name(), range.first_row, 1, range.last_row, 7});
    std::vector<TMyContent> rows(static_cast<std::size_t>(block.rows()));
    for (int r = 1; r <= block.rows(); ++r) rows[static_cast<std::size_t>(r - 1)] = content_row(block, r);
    return rows;
}

const IssueVolumes::Volume& IssueVolumes::volume(Session& session, const std::string& key) {
    auto it = volumes_.find(key);
    if (it == volumes_.end()) {
        Volume v;
        v.rows = read_rows(session, key);
        v.tree = Build_Volume_Tree(session.composite_rubriks, v.rows, v.problems);
        it = volumes_.emplace(key, std::move(v)).first;
    }
    Report_Volume_Problems(session, it->second.rows, it->second.problems);
    return it->second;
}

VolumeStep::~VolumeStep() {
    if (!last_) return;
    try {
        session_.volume_content = last_->rows;
    } catch (...) {
        // out of memory while unwinding: the rows are only a courtesy
    }
}

}  // namespace ogl
