// Loading one issue's rows from the contents workbook, and the article record
// that knows its issue's file key and number label.
#pragma once

#include <string>

#include "session/records.h"

namespace ogl {

struct Session;

// One article with its issue's derived keys. The double issue (year exactly
// "1992", number exactly "05") has the file key "1992_05_06" and the label
// "05-06"; every other row has year + "_" + number and its own number. The
// comparison is exact: "5" is not "05", " 1992" is not "1992".
class ContentElement {
public:
    ContentElement(std::string rubric, std::string author, std::string title, std::string page, std::string link,
                   std::string number, std::string year);
    explicit ContentElement(const TMyContent& row);

    std::string file_key;
    std::string number_label;
    std::string rubric;
    std::string author;
    std::string title;
    std::string page;
    std::string link;
    std::string number;
    std::string year;
};

// The file key of a row's issue, as ContentElement makes it, without a copy
// of the row.
std::string issue_file_key(const std::string& year, const std::string& number);
// The same, appended to `out`.
void append_issue_file_key(std::string& out, const std::string& year, const std::string& number);

// Replaces session.volume_content by the rows of the issue `key` (an issue
// key as listed: "1992_05" for the double issue), read in one block through
// the range name "vol_" + key on "Содержание"; all placement flags false.
// Throws wb::SheetError (no workbook open, no sheet, no such name) before
// touching volume_content.
void Load_Volume(Session& session, const std::string& key);

}  // namespace ogl
