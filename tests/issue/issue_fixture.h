// Small issues built in memory for the tests of the issue stage.
#pragma once

#include <string>
#include <vector>

#include "session/records.h"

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

}  // namespace ogl::test
