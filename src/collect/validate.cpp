/*
 * Checks one collected row and reports each problem to the error log, keyed by the row's own year,
 * number and page texts. Messages are filled by Format from fixed templates, the file name and the
 * row. After the checks, a correction table and the special-title rule rewrite the rubric and
 * title.
 */
#include "collect/validate.h"

#include "collect/normalize.h"
#include "common/format.h"
#include "workbook/layout.h"

namespace ogl {

namespace {

constexpr const char* kMsgRequired =
    "Отсутствует одно или несколько обязательных полей (страница, год, номер, ответственный), см. файл %s, строку %d";
constexpr const char* kMsgNoIdentity = "Не указано ни рубрики, ни автора, ни названия статьи, см. файл %s, строку %d";
constexpr const char* kMsgYearFormat = "Ошибка в формате года журнала %s, см. файл %s, строку %d";
constexpr const char* kMsgYearRange = "Год журнала %d, находится вне диапазона %d-%d, см. файл %s, строку %d";
constexpr const char* kMsgNumberFormat = "Ошибка в формате номера журнала %s, см. файл %s, строку %d";
constexpr const char* kMsgNumberRange = "Номер журнала %d, находится вне диапазона 01-12, см. файл %s, строку %d";
constexpr const char* kMsgPageFormat = "Ошибка в формате номера страницы %s, см. файл %s, строку %d";
constexpr const char* kMsgPageRange = "Номер страницы %d, находится вне диапазона 1-200, см. файл %s, строку %d";

constexpr const char* kLittleTricks = "Маленькие хитрости";

struct RubricCorrection {
    const char* from;
    const char* to;
};
// Whole-text corrections of known misspellings, applied in this order.
constexpr RubricCorrection kRubricCorrections[] = {
    {"Рефераты. Садоводу — на заметку", "Рефераты | Садоводу — на заметку"},
    {"Вкладка", "Вкладки"},
    {"Обложки", "Обложка"},
};

}  // namespace

void Check_Row(ErrorLog& log, bool interpolation, const std::string& file_name, int row, temp_content_element& e) {
    auto report = [&](const std::string& message) { log.Add_Error(e.year, e.number, e.page, message); };

    // A text of several fields is blank when each of them is.
    const bool no_identity = is_blank(e.rubric) && is_blank(e.author) && is_blank(e.title);
    // A wholly blank row returns before any check; with interpolation the number, year and
    // responsible come from the workbook and do not count. A row holding only a link is not blank,
    // so it is reported for missing fields, missing identity and each unparsable field.
    if (no_identity && is_blank(e.page) && is_blank(e.link) &&
        (interpolation || (is_blank(e.number) && is_blank(e.year) && is_blank(e.responsible))))
        return;

    if (is_blank(e.page) || is_blank(e.number) || is_blank(e.year) || is_blank(e.responsible))
        report(Format(kMsgRequired, {file_name, row}));
    if (no_identity) report(Format(kMsgNoIdentity, {file_name, row}));

    // An unparsable value is reported once and replaced by a value inside the
    // range, so that no range message follows it.
    int year = layout::kFirstYear;
    if (auto v = parse_integer(e.year))
        year = *v;
    else
        report(Format(kMsgYearFormat, {e.year, file_name, row}));
    if (year > layout::kLastYear || year < layout::kFirstYear)
        report(Format(kMsgYearRange, {year, layout::kFirstYear, layout::kLastYear, file_name, row}));

    // A text like "XII" gives one format message and leaves 1; "05" parses to 5 and is then
    // range-checked.
    int number = 1;
    if (auto v = parse_integer(e.number))
        number = *v;
    else
        report(Format(kMsgNumberFormat, {e.number, file_name, row}));
    if (number > layout::kLastNumber || number < layout::kFirstNumber)
        report(Format(kMsgNumberRange, {number, file_name, row}));

    int page = 1;
    if (auto v = parse_integer(e.page))
        page = *v;
    else
        report(Format(kMsgPageFormat, {e.page, file_name, row}));
    if (page < layout::kFirstPage || page > layout::kLastPage) report(Format(kMsgPageRange, {page, file_name, row}));

    // Each correction compares the whole rubric against the result of the ones before it. No
    // replacement equals a later source, so at most one applies.
    for (const auto& c : kRubricCorrections)
        if (e.rubric == c.from) e.rubric = c.to;

    // The title is compared exactly, after cleaning, and then cleared. An empty rubric becomes
    // that title; any other rubric gains kPathSeparator and the title as its last level.
    if (e.title == kLittleTricks) {
        e.title.clear();
        if (e.rubric.empty())
            e.rubric = kLittleTricks;
        else
            e.rubric += std::string(layout::kPathSeparator) + kLittleTricks;
    }
}

}  // namespace ogl
