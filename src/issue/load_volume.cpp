/*
 * Builds the article record that carries its issue's file key and number label, and loads one
 * issue's rows from "Содержание" into session.volume_content. ContentElement, issue_file_key and
 * append_issue_file_key share one rule: year, "_" and number, except for the double issue, whose
 * key and label come from the layout constants. Load_Volume reads the issue's named range as one
 * block and replaces the session's rows only after that read has succeeded.
 */
#include "issue/load_volume.h"

#include "common/format.h"
#include "session/session.h"
#include "workbook/layout.h"

namespace ogl {

ContentElement::ContentElement(std::string rubric_, std::string author_, std::string title_, std::string page_,
                               std::string link_, std::string number_, std::string year_)
    : rubric(std::move(rubric_)),
      author(std::move(author_)),
      title(std::move(title_)),
      page(std::move(page_)),
      link(std::move(link_)),
      number(std::move(number_)),
      year(std::move(year_)) {
    file_key = issue_file_key(year, number);
    // The label uses the same exact test as the key, so the double issue's key and label always
    // change together.
    const bool twin = year == layout::kDoubleIssueYear && number == layout::kDoubleIssueNumber;
    number_label = twin ? std::string(layout::kDoubleIssueLabel) : number;
}

std::string issue_file_key(const std::string& year, const std::string& number) {
    std::string key;
    append_issue_file_key(key, year, number);
    return key;
}

void append_issue_file_key(std::string& out, const std::string& year, const std::string& number) {
    // The comparison is exact, so a year or number spelled any other way falls through to year +
    // "_" + number.
    if (year == layout::kDoubleIssueYear && number == layout::kDoubleIssueNumber) {
        out += layout::kDoubleIssueFileKey;
        return;
    }
    out += year;
    out += '_';
    out += number;
}

ContentElement::ContentElement(const TMyContent& row)
    : ContentElement(row.rubric, row.author, row.title, row.page, row.link, row.number, row.year) {}

void Load_Volume(Session& session, const std::string& key) {
    if (!session.content_book) throw wb::SheetError("Книга с оглавлением не открыта");
    wb::Worksheet& sheet = session.content_book->worksheet(layout::kContents);
    const wb::Range range = session.content_book->name_range(layout::issue_range_name(key));
    // The name covers the issue's rows; read them in one block on "Содержание".
    wb::Range rows{sheet.name(), range.first_row, 1, range.last_row, 7};
    const wb::Block block = sheet.read(rows);

    // The rows are built in a local vector, so a throwing read leaves session.volume_content
    // untouched; block rows are 1-based, so row r goes to index r - 1.
    std::vector<TMyContent> content(static_cast<std::size_t>(block.rows()));
    for (int r = 1; r <= block.rows(); ++r) content[static_cast<std::size_t>(r - 1)] = content_row(block, r);
    session.volume_content = std::move(content);
}

}  // namespace ogl
