/*
 * Loads two reference lists of the contents workbook into the session: the composite rubrics from
 * one column, and the rubric groups from the columns of their sheet. Each load reads the used
 * range as one block, builds its new list in a local vector and moves it into the session only at
 * the end, so a failure while reading leaves the old list in place.
 */
#include "index/reference_lists.h"

#include <utility>
#include <vector>

#include "session/content_book.h"
#include "workbook/layout.h"

namespace ogl {

void Load_Composite_Rubriks(Session& session) {
    wb::Worksheet& sheet = require_content_book(session).worksheet(layout::kCompositeRubriks);
    const wb::Range used = sheet.used_range();
    const int rows = used.row_count();
    session.ui->progress_setup(Ui::Bar::Local, 0, rows);
    session.ui->set_status("Загрузка списка сборных рубрик...");
    const wb::Block block = sheet.read(used);

    // Built aside and swapped in, so that the list is never left half-filled.
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(rows));
    for (int r = 1; r <= rows; ++r) {
        session.ui->progress_step(Ui::Bar::Local);
        list.push_back(block.text(r, 1));
    }
    session.composite_rubriks = std::move(list);
    session.ui->set_status("");
}

void Load_Rubriks_Types(Session& session) {
    wb::Worksheet& sheet = require_content_book(session).worksheet(layout::kRubriksGroups);
    const wb::Range used = sheet.used_range();
    const int cols = used.col_count();
    // Here the local bar counts columns, one step per group, not rows.
    session.ui->progress_setup(Ui::Bar::Local, 0, cols);
    session.ui->set_status("Загрузка списка типов рубрик...");
    const wb::Block block = sheet.read(used);
    const int rows = block.rows();

    std::vector<rubriks_group_element> groups(static_cast<std::size_t>(cols) + 1);
    groups[0].group_name = "Другие рубрики";
    for (int c = 1; c <= cols; ++c) {
        session.ui->progress_step(Ui::Bar::Local);
        rubriks_group_element& group = groups[static_cast<std::size_t>(c)];
        group.group_name = block.text(1, c);
        for (int r = 2; r <= rows; ++r) {
            std::string name = block.text(r, c);
            // The first empty cell ends the group, so names below a gap in the column are not
            // loaded.
            if (name.empty()) break;
            group.add_member(std::move(name));
        }
    }
    session.rubriks_groups = std::move(groups);
    session.ui->set_status("");
}

}  // namespace ogl
