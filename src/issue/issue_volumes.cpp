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

void IssueVolumes::read_rows(Session& session, const std::string& key, Volume& volume) {
    if (!session.content_book) throw wb::SheetError("Книга с оглавлением не открыта");
    wb::Worksheet& sheet = session.content_book->worksheet(layout::kContents);
    const wb::Range range = session.content_book->name_range(layout::issue_range_name(key));
    // The name covers the issue's rows of "Содержание" (columns A to G):
    // inside the used range and arranged by no other issue, the rows already
    // read are the issue's rows.
    contents(session);
    std::vector<TMyContent>& all = *contents_;
    if (range.first_row >= 1 && range.first_row <= range.last_row &&
        static_cast<std::size_t>(range.last_row) < all.size()) {
        const auto first = static_cast<std::size_t>(range.first_row);
        const auto count = static_cast<std::size_t>(range.last_row - range.first_row + 1);
        taken_.resize(all.size());
        bool free = true;
        for (std::size_t r = first; r < first + count && free; ++r) free = !taken_[r];
        if (free) {
            for (std::size_t r = first; r < first + count; ++r) taken_[r] = true;
            volume.rows = std::span<TMyContent>(all).subspan(first, count);
            return;
        }
        volume.own.assign(all.begin() + range.first_row, all.begin() + range.last_row + 1);
        // Another issue's tree has set flags on these rows: the issue's own
        // start without any.
        for (TMyContent& row : volume.own) row.placed = {};
    } else {
        // Rows past the used range (empty) or a range no sheet has: as read.
        const wb::Block block = sheet.read(wb::Range{sheet.name(), range.first_row, 1, range.last_row, 7});
        volume.own.resize(static_cast<std::size_t>(block.rows()));
        for (int r = 1; r <= block.rows(); ++r) volume.own[static_cast<std::size_t>(r - 1)] = content_row(block, r);
    }
    volume.rows = volume.own;
}

const IssueVolumes::Volume& IssueVolumes::volume(Session& session, const std::string& key) {
    auto [it, added] = volumes_.try_emplace(key);
    if (added) {
        Volume& v = it->second;
        try {
            read_rows(session, key, v);
            v.tree = Build_Volume_Tree(session.composite_rubriks, v.rows, v.problems);
        } catch (...) {
            volumes_.erase(it);
            throw;
        }
    }
    Report_Volume_Problems(session, it->second.rows, it->second.problems);
    return it->second;
}

VolumeStep::~VolumeStep() {
    // Unwinding: the step failed, and copying rows now could only fail again.
    if (!last_ || std::uncaught_exceptions() > exceptions_) return;
    try {
        session_.volume_content.assign(last_->rows.begin(), last_->rows.end());
    } catch (...) {
        // out of memory: the rows are only a courtesy
    }
}

}  // namespace ogl
