// Small in-memory contents workbooks for the index build's tests.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "session/session.h"
#include "spreadsheet/book.h"
#include "workbook/layout.h"

namespace ogl::test {

using Rows = std::vector<std::vector<std::string>>;

// A workbook whose save is counted (and can be made to fail) instead of
// writing a file.
class CountingBook : public sheet::Book {
public:
    void save_with(const std::function<void()>& before_replace) override {
        if (fail_save) throw wb::SheetError("disk full");
        if (before_replace) before_replace();
        ++saves;
        mark_saved();
    }
    int saves = 0;
    bool fail_save = false;
};

// A Ui that records the status texts and counts the steps of the global bar.
class StepCountingUi : public NullUi {
public:
    void set_status(const std::string& text) override { statuses.push_back(text); }
    void bar_step(Bar bar) override {
        if (bar == Bar::Global) ++global_steps;
    }
    std::vector<std::string> statuses;
    int global_steps = 0;
};

// Fills a sheet from rows of texts; "" leaves the cell empty, "#n" writes the
// number n.
inline void fill(sheet::Sheet& s, const Rows& rows, int first_row = 1) {
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            const std::string& t = rows[r][c];
            if (t.empty()) continue;
            const int row = first_row + static_cast<int>(r);
            const int col = static_cast<int>(c) + 1;
            if (t[0] == '#')
                s.set_value(row, col, wb::Value::number(std::stod(t.substr(1))));
            else
                s.set_value(row, col, wb::Value::text(t));
        }
}

// The used range of a sheet as texts; an empty sheet gives no rows.
inline Rows texts(sheet::Book& book, const char* name) {
    const wb::Block b = book.worksheet(name).read_used();
    Rows out;
    if (b.rows() == 1 && b.cols() == 1 && b.at(1, 1).is_empty()) return out;
    for (int r = 1; r <= b.rows(); ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= b.cols(); ++c) row.push_back(b.text(r, c));
        out.push_back(row);
    }
    return out;
}

// A contents workbook with all ten sheets; "Содержание" gets a header row and
// the article rows given (columns A to G).
struct ContentsBook {
    StepCountingUi ui;
    Session session{ui};
    std::shared_ptr<CountingBook> book = std::make_shared<CountingBook>();

    explicit ContentsBook(const Rows& articles, bool with_sinonims = true) {
        sheet::Sheet& contents = book->add_sheet(layout::kContents);
        fill(contents, {{"Рубрика", "Автор", "Название", "Стр.", "Связь", "Номер", "Год"}});
        fill(contents, articles, 2);
        for (const char* name :
             {layout::kAuthors, layout::kRubriks, layout::kAuthorsSummary, layout::kRubriksSummary, layout::kTriplets,
              layout::kRubriksTypes, layout::kCompositeRubriks, layout::kRubriksGroups})
            book->add_sheet(name);
        if (with_sinonims) book->add_sheet(layout::kSinonims);
        session.content_book = book;
    }
    sheet::Sheet& sheet(const char* name) { return *book->find_sheet(name); }

    // name -> "first:last" rows of every defined name, in listing order.
    std::vector<std::pair<std::string, std::string>> names() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& n : book->names())
            out.emplace_back(n.name, n.range
                                         ? std::to_string(n.range->first_row) + ":" + std::to_string(n.range->last_row)
                                         : n.formula);
        return out;
    }
};

}  // namespace ogl::test
