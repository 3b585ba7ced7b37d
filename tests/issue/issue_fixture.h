// Small issues built in memory for the tests of the issue stage: rows, a
// contents workbook holding them, and a Ui that remembers its statuses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/records.h"
#include "session/ui.h"
#include "spreadsheet/book.h"
#include "temp_folder.h"

namespace ogl::test {

// One article row: rubric, author, title, page, link; year and number fixed.
struct Row {
    std::string rubric, author, title, page, link;
    std::string number = "05";
    std::string year = "1995";
};

inline std::vector<TMyContent> make_rows(const std::vector<Row>& rows) {
    std::vector<TMyContent> out;
    for (const Row& r : rows) {
        TMyContent c;
        c.rubric = r.rubric;
        c.author = r.author;
        c.title = r.title;
        c.page = r.page;
        c.link = r.link;
        c.number = r.number;
        c.year = r.year;
        out.push_back(c);
    }
    return out;
}

// Remembers every status text.
class StatusUi : public NullUi {
public:
    void set_status(const std::string& text) override { statuses.push_back(text); }
    std::vector<std::string> statuses;
};

// A contents workbook in memory: "Содержание" with a header row and the
// given rows (seven columns, texts), one issue range name per run of equal
// year and number, and "Сборные рубрики" with the given names.
inline std::shared_ptr<sheet::Book> make_book(const std::vector<Row>& rows,
                                              const std::vector<std::string>& composites = {}) {
    auto book = std::make_shared<sheet::Book>();
    sheet::Sheet& contents = book->add_sheet("Содержание");
    contents.set_value(1, 1, wb::Value::text("Рубрика"));
    int r = 2;
    for (const Row& row : rows) {
        const std::string cells[] = {row.rubric, row.author, row.title, row.page, row.link, row.number, row.year};
        for (int c = 0; c < 7; ++c)
            if (!cells[c].empty()) contents.set_value(r, c + 1, wb::Value::text(cells[c]));
        ++r;
    }
    int first = 2;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool last =
            i + 1 == rows.size() || rows[i + 1].year != rows[i].year || rows[i + 1].number != rows[i].number;
        if (!last) continue;
        const int row_no = static_cast<int>(i) + 2;
        book->set_name(sheet::Name{"vol_" + rows[i].year + "_" + rows[i].number,
                                   wb::Range{"Содержание", first, 1, row_no, 7}, ""});
        first = row_no + 1;
    }
    sheet::Sheet& comp = book->add_sheet("Сборные рубрики");
    for (std::size_t i = 0; i < composites.size(); ++i)
        comp.set_value(static_cast<int>(i) + 1, 1, wb::Value::text(composites[i]));
    return book;
}

}  // namespace ogl::test
