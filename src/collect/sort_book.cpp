/*
 * Sorts the listed sheets of the open contents workbook one after another, in table order, each by
 * its own three key columns. A failed sort becomes a StageError carrying that sheet's message and
 * the spreadsheet's own reason.
 */
#include "collect/sort_book.h"

#include "workbook/layout.h"

namespace ogl {

namespace {

struct SortRow {
    const char* sheet;
    wb::SortSpec spec;
    const char* message;
};

// Columns by letter: A=1 ... G=7.
const SortRow kSortTable[] = {
    {layout::kContents, {7, 6, 4, true}, "Не могу отсортировать статьи!"},
    {layout::kAuthors, {1, 2, 3, false}, "Не могу отсортировать авторов!"},
    {layout::kRubriks, {1, 2, 3, false}, "Не могу отсортировать рубрики!"},
    {layout::kAuthorsSummary, {4, 5, 6, false}, "Не могу отсортировать свод авторов!"},
    {layout::kRubriksSummary, {5, 1, 6, false}, "Не могу отсортировать свод рубрик!"},
};

}  // namespace

void Sort_Content_Book(Session& session) {
    if (!session.content_book) return;
    for (const SortRow& row : kSortTable) {
        // Fetched outside the guard: a missing sheet reports the spreadsheet's own error.
        wb::Worksheet& sheet = session.content_book->worksheet(row.sheet);
        try {
            sheet.sort(row.spec);
        } catch (const std::exception& e) {
            throw StageError(row.message, e.what());
        }
        // Check mode stops after the first row of the table, so only the contents sheet is sorted.
        if (session.simple_mode) return;
    }
}

}  // namespace ogl
