/*
 * Tests Check_Row on single temp_content_element rows from one file and row number. Each case
 * checks which messages go to the ErrorLog and in what order, and how rubric and title are
 * corrected in place while the other fields stay as they were. The cases cover blank rows with and
 * without interpolation, the required fields, and the formats and ranges of year 1990–2005, number
 * 01–12 and page 1–200. They also cover rubric renames and a title that equals a rubric.
 */
#include "collect/validate.h"

#include <gtest/gtest.h>

namespace ogl {
namespace {

// This path and row 7 are passed to every Check_Row call, so every expected message below ends
// with them.
const std::string kFile = "/архив/1995/05.xls";

// The messages for kFile, row 7.
const std::string kRequired =
    "Отсутствует одно или несколько обязательных полей (страница, год, номер, ответственный), см. файл "
    "/архив/1995/05.xls, строку 7";
const std::string kNoIdentity =
    "Не указано ни рубрики, ни автора, ни названия статьи, см. файл /архив/1995/05.xls, строку 7";
// Format messages quote the field text exactly as given, including an empty text or "19 95".
std::string year_format(const std::string& y) {
    return "Ошибка в формате года журнала " + y + ", см. файл /архив/1995/05.xls, строку 7";
}
std::string year_range(const std::string& y) {
    return "Год журнала " + y + ", находится вне диапазона 1990-2005, см. файл /архив/1995/05.xls, строку 7";
}
std::string number_format(const std::string& n) {
    return "Ошибка в формате номера журнала " + n + ", см. файл /архив/1995/05.xls, строку 7";
}
// The range message shows the number after normalization: input "00" yields number_range("0").
std::string number_range(const std::string& n) {
    return "Номер журнала " + n + ", находится вне диапазона 01-12, см. файл /архив/1995/05.xls, строку 7";
}
std::string page_format(const std::string& p) {
    return "Ошибка в формате номера страницы " + p + ", см. файл /архив/1995/05.xls, строку 7";
}
// Pages are accepted from 1 to 200 inclusive; 0 and 201 are reported.
std::string page_range(const std::string& p) {
    return "Номер страницы " + p + ", находится вне диапазона 1-200, см. файл /архив/1995/05.xls, строку 7";
}

// Defaults give a valid number, year and responsible, so each case spells out only the fields it
// tests. The page has no default, and the link is the fifth argument.
temp_content_element row(std::string rubric, std::string author, std::string title, std::string page,
                         std::string link = "", std::string number = "05", std::string year = "1995",
                         std::string responsible = "Иванова") {
    return {rubric, author, title, page, link, number, year, responsible};
}

// messages lists the expected entries in the order they are logged. "=" in the two *_after fields
// means the field must come out unchanged.
struct Case {
    const char* what;
    temp_content_element in;
    bool interpolation;
    std::vector<std::string> messages;
    std::string rubric_after;  // "=" keeps the rubric
    std::string title_after;   // "=" keeps the title
};

// Messages are logged in the order required fields, identity, year, number, page. For example,
// "several at once" logs kNoIdentity before year_range, number_range and page_range. Empty year,
// number and page give only format messages, never range messages. An all-blank row logs nothing.
// A row blank except for the default number, year and responsible logs nothing with interpolation,
// but without it logs kRequired, kNoIdentity and page_format("").
TEST(CheckRow, MessagesInOrderAndCorrections) {
    // Rubric corrections match case exactly: "Вкладка" becomes "Вкладки" and "Обложки" becomes
    // "Обложка", but "вкладка" stays. ". " before the em-dash part becomes " | ". A title equal to
    // "Маленькие хитрости" moves into the rubric, joined after any corrected rubric with " | ",
    // and the title is emptied. A title that only contains that text stays.
    const Case cases[] = {
        {"a good row", row("Наука", "А. Б. ПЕТРОВ", "Статья", "12"), false, {}, "=", "="},
        {"eight blank cells", row(" ", "", "\t", "", "", " ", "", ""), false, {}, "=", "="},
        {"blank in interpolation mode although number, year, responsible are filled",
         row("", " ", "", "", ""),
         true,
         {},
         "=",
         "="},
        {"the same row without interpolation is reported",
         row("", " ", "", "", ""),
         false,
         {kRequired, kNoIdentity, page_format("")},
         "=",
         "="},
        {"empty page, number, year with a rubric: formats, no ranges",
         row("Наука", "", "", "", "", "", "", "Иванова"),
         false,
         {kRequired, year_format(""), number_format(""), page_format("")},
         "=",
         "="},
        {"responsible missing", row("Наука", "", "Т", "3", "", "05", "1995", " "), false, {kRequired}, "=", "="},
        {"year 1989", row("Н", "", "", "1", "", "01", "1989"), false, {year_range("1989")}, "=", "="},
        {"year 2006", row("Н", "", "", "1", "", "01", "2006"), false, {year_range("2006")}, "=", "="},
        {"years 1990 and 2005 pass", row("Н", "", "", "1", "", "01", "1990"), false, {}, "=", "="},
        {"year 2005 passes", row("Н", "", "", "1", "", "01", "2005"), false, {}, "=", "="},
        {"year with letters", row("Н", "", "", "1", "", "01", "19 95"), false, {year_format("19 95")}, "=", "="},
        {"issue 0", row("Н", "", "", "1", "", "00"), false, {number_range("0")}, "=", "="},
        {"issue 13", row("Н", "", "", "1", "", "13"), false, {number_range("13")}, "=", "="},
        {"issue 1 passes", row("Н", "", "", "1", "", "1"), false, {}, "=", "="},
        {"issue 12 passes", row("Н", "", "", "1", "", "12"), false, {}, "=", "="},
        {"issue text", row("Н", "", "", "1", "", "5-6"), false, {number_format("5-6")}, "=", "="},
        {"page 0", row("Н", "", "", "0"), false, {page_range("0")}, "=", "="},
        {"page 201", row("Н", "", "", "201"), false, {page_range("201")}, "=", "="},
        {"page 200 passes", row("Н", "", "", "200"), false, {}, "=", "="},
        {"page 12a", row("Н", "", "", "12a"), false, {page_format("12a")}, "=", "="},
        {"several at once",
         row("", "", "", "0", "", "13", "1989"),
         false,
         {kNoIdentity, year_range("1989"), number_range("13"), page_range("0")},
         "=",
         "="},
        {"rubric correction with em dash",
         row("Рефераты. Садоводу — на заметку", "", "", "1"),
         false,
         {},
         "Рефераты | Садоводу — на заметку",
         "="},
        {"Вкладка", row("Вкладка", "", "Т", "1"), false, {}, "Вкладки", "="},
        {"letter case differs: not corrected", row("вкладка", "", "Т", "1"), false, {}, "вкладка", "="},
        {"Обложки", row("Обложки", "", "Т", "1"), false, {}, "Обложка", "="},
        {"title that is a rubric, after a correction",
         row("Вкладка", "", "Маленькие хитрости", "1"),
         false,
         {},
         "Вкладки | Маленькие хитрости",
         ""},
        {"title that is a rubric, no rubric",
         row("", "", "Маленькие хитрости", "1"),
         false,
         {},
         "Маленькие хитрости",
         ""},
        {"a title merely containing it stays", row("", "", "Маленькие хитрости!", "1"), false, {}, "=", "="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh log per case, so the entries collected are this row's alone.
        ErrorLog log;
        // Check_Row corrects the element in place, so it gets a copy and c.in stays available for
        // comparison.
        temp_content_element e = c.in;
        Check_Row(log, c.interpolation, kFile, 7, e);
        std::vector<std::string> got;
        for (const auto& entry : log.entries()) {
            got.push_back(entry.message);
            // Every entry carries the row's own year, number and page texts.
            EXPECT_EQ(entry.journal, c.in.year + ", №" + c.in.number);
            EXPECT_EQ(entry.page, c.in.page);
        }
        EXPECT_EQ(got, c.messages);
        // Resolves the "=" sentinel against the input field.
        EXPECT_EQ(e.rubric, c.rubric_after == "=" ? c.in.rubric : c.rubric_after);
        EXPECT_EQ(e.title, c.title_after == "=" ? c.in.title : c.title_after);
        // Nothing else changes.
        EXPECT_EQ(e.author, c.in.author);
        EXPECT_EQ(e.page, c.in.page);
        EXPECT_EQ(e.number, c.in.number);
        EXPECT_EQ(e.year, c.in.year);
        EXPECT_EQ(e.responsible, c.in.responsible);
    }
}

}  // namespace
}  // namespace ogl
