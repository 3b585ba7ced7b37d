// Checking of one collected row: every problem becomes one entry of the error
// log, a few fixed rubric corrections are applied, and the row is kept
// whatever was found.
#pragma once

#include <string>

#include "session/error_log.h"

namespace ogl {

// One row of an issue workbook's sheet "Содержание", columns A to H, after
// cleaning.
struct temp_content_element {
    std::string rubric;
    std::string author;
    std::string title;
    std::string page;
    std::string link;
    std::string number;
    std::string year;
    std::string responsible;

    friend bool operator==(const temp_content_element&, const temp_content_element&) = default;
};

// Reports the row's problems to `log` in this order: a required field
// missing, no rubric/author/title, the year (format, then range 1990-2005),
// the issue number (format, then 01-12), the page (format, then 1-200). A
// blank row is passed over silently (in interpolation mode only rubric,
// author, title, page and link count, since the rest was filled from the
// workbook's first row). Then corrects a few known rubric spellings and moves
// the title "Маленькие хитрости" into the rubric path. Only `rubric` and
// `title` may change.
//
// `file_name` is the issue workbook's full path as shown in messages; `row` is
// the row in the sheet's used range (header = 1).
void Check_Row(ErrorLog& log, bool interpolation, const std::string& file_name, int row, temp_content_element& element);

}  // namespace ogl
