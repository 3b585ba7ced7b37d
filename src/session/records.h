// The records the session keeps for the stages: the rows of the issue being
// processed and the rubric groups.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "workbook/workbook.h"

namespace ogl {

// One row of "Содержание" (columns A to G) with the placement flags of the
// issue structure.
struct TMyContent {
    std::string rubric;
    std::string author;
    std::string title;
    std::string page;
    std::string link;
    std::string number;
    std::string year;
    std::array<bool, 6> placed{};
};

// Row `row` of a block read from "Содержание" (columns A to G as text),
// flags cleared.
TMyContent content_row(const wb::Block& block, int row);

// A rubric group: its caption and its member rubrics, kept sorted by
// locale-aware, case-insensitive comparison, duplicates ignored.
struct rubriks_group_element {
    std::string group_name;
    std::vector<std::string> members;

    // Adds a name unless an equal one (ignoring letter case) is present.
    void add_member(std::string name);
    // Bisection search ignoring letter case.
    bool has_member(std::string_view name) const;
};

}  // namespace ogl
