/*
 * Builds the keys, labels, file extensions, link pieces and range references of the contents
 * workbook from plain values, and checks keys before they become file names. None of the functions
 * keeps any state.
 */
#include "workbook/layout.h"

#include "common/format.h"

namespace ogl::layout {

std::string issue_key(std::string_view year, std::string_view number) {
    std::string key(year);
    key += '_';
    key += number;
    return key;
}

std::string issue_key(int year, int number) {
    // Only 1..9 get a leading zero: (1995, 5) gives "1995_05" and (1995, 12) gives "1995_12". 0 or
    // a negative number stays unpadded, e.g. (1995, 0) gives "1995_0".
    return number >= 1 && number <= 9 ? Format("%d_0%d", {year, number}) : Format("%d_%d", {year, number});
}

IssueKeyParts split_issue_key(std::string_view issue_key) {
    IssueKeyParts parts;
    // The year is the first four characters and the separator is assumed at index 4. "1995_" and
    // "1995" both give an empty number, and a key shorter than four characters becomes the whole
    // year.
    parts.year = std::string(issue_key.substr(0, 4));
    if (issue_key.size() > 5) parts.number = std::string(issue_key.substr(5));
    return parts;
}

std::string file_key(std::string_view issue_key) {
    if (issue_key == kDoubleIssueKey) return kDoubleIssueFileKey;
    return std::string(issue_key);
}

std::string number_label(std::string_view year, std::string_view number) {
    if (year == kDoubleIssueYear && number == kDoubleIssueNumber) return kDoubleIssueLabel;
    return std::string(number);
}

const char* issue_file_extension(IssueFiles files) { return files == IssueFiles::Pdf ? ".pdf" : ".djvu"; }

const char* issue_page_link(IssueFiles files) { return files == IssueFiles::Pdf ? ".pdf#page=" : ".djvu#"; }

std::string issue_range_name(std::string_view issue_key) { return "vol_" + std::string(issue_key); }

std::string issue_range_reference(int first_row, int last_row) {
    return Format("=%s!R%dC1:R%dC7", {kContents, first_row, last_row});
}

bool is_safe_key(std::string_view key) {
    if (key.empty() || key == "." || key == "..") return false;
    // Each byte is judged alone as one code-page character, so UTF-8 text passes only if every one
    // of its bytes falls in the allowed ranges.
    for (char ch : key) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c >= 192 || c == 168 || c == 184;
        if (!ok) return false;
    }
    return true;
}

std::string unsafe_key_message(std::string_view key) {
    return Format("Ключ номера содержит недопустимые символы (%s)", {key});
}

}  // namespace ogl::layout
