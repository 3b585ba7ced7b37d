// The contents workbook's layout: its sheets, columns, issue keys, file keys
// and issue range names.
#pragma once

#include <string>
#include <string_view>

namespace ogl::layout {

// Sheet names.
inline constexpr const char* kContents = "Содержание";
inline constexpr const char* kAuthors = "Авторы";
inline constexpr const char* kRubriks = "Рубрики";
inline constexpr const char* kAuthorsSummary = "Авторы (свод)";
inline constexpr const char* kRubriksSummary = "Рубрики (свод)";
inline constexpr const char* kTriplets = "Триплеты";
inline constexpr const char* kRubriksTypes = "Типы рубрик";
inline constexpr const char* kSinonims = "Синонимы";
inline constexpr const char* kCompositeRubriks = "Сборные рубрики";
inline constexpr const char* kRubriksGroups = "Группы рубрик";

// Columns of "Содержание" (1-based).
inline constexpr int kColRubric = 1;       // A
inline constexpr int kColAuthor = 2;       // B
inline constexpr int kColTitle = 3;        // C
inline constexpr int kColPage = 4;         // D
inline constexpr int kColLink = 5;         // E
inline constexpr int kColNumber = 6;       // F
inline constexpr int kColYear = 7;         // G
inline constexpr int kColResponsible = 8;  // H

// The path separator of column A.
inline constexpr const char* kPathSeparator = " | ";

// The archive span.
inline constexpr int kFirstYear = 1990;
inline constexpr int kLastYear = 2005;
inline constexpr int kFirstNumber = 1;
inline constexpr int kLastNumber = 12;
inline constexpr int kFirstPage = 1;
inline constexpr int kLastPage = 200;

// The double issue: stored as issue "05" of "1992".
inline constexpr const char* kDoubleIssueKey = "1992_05";
inline constexpr const char* kDoubleIssueFileKey = "1992_05_06";
inline constexpr const char* kDoubleIssueYear = "1992";
inline constexpr const char* kDoubleIssueNumber = "05";
inline constexpr const char* kDoubleIssueLabel = "05-06";

// Issue key from the texts of columns G and F as stored: "1995" + "_" + "05".
std::string issue_key(std::string_view year, std::string_view number);
// Issue key from numbers: "%d_0%d" for 1..9, "%d_%d" otherwise.
std::string issue_key(int year, int number);
// The texts an issue key is made of: "1995_05" gives "1995" and "05" (the
// number is everything after the "_"; empty for a key without one).
struct IssueKeyParts {
    std::string year, number;
};
IssueKeyParts split_issue_key(std::string_view issue_key);
// File key: the issue key, but "1992_05" becomes "1992_05_06".
std::string file_key(std::string_view issue_key);
// Number label: "05" of "1992" becomes "05-06"; any other number unchanged.
std::string number_label(std::string_view year, std::string_view number);
// The issue range name: "vol_" + issue key.
std::string issue_range_name(std::string_view issue_key);
// The R1C1 reference of an issue's rows: "=Содержание!R2C1:R41C7".
std::string issue_range_reference(int first_row, int last_row);

// Which files the archive pages link for an issue: the DjVu edition
// ("1995/1995_05.djvu#18") or the PDF edition ("1995/1995_05.pdf#page=18").
enum class IssueFiles { Djvu, Pdf };
// ".djvu" or ".pdf".
const char* issue_file_extension(IssueFiles files);
// What comes between the file key and the page in a link: ".djvu#" or ".pdf#page=".
const char* issue_page_link(IssueFiles files);

// Whether a file key may be used as a file name and inside a batch script:
// only ASCII letters and digits, "_", "-", "." and the Cyrillic letters of the
// code page (А..я, Ё, ё), and not empty, "." or "..".
bool is_safe_key(std::string_view key);
// The error-log message for an unsafe key.
std::string unsafe_key_message(std::string_view key);

}  // namespace ogl::layout
