/*
 * Tests Sort_Content_Book on an in-memory contents workbook from the fixture. The tests cover the
 * keys each of the five sheets is sorted by, that simple_mode restricts sorting to "Содержание",
 * and that a session without a book is left alone. They also check that a failed sort throws
 * StageError naming the sheet and leaves later sheets untouched, that a missing sheet lets
 * wb::SheetError through, and that sorting never saves.
 */
#include "collect/sort_book.h"

#include <gtest/gtest.h>

#include "collect_fixture.h"

namespace ogl {
namespace {

using test::Rows;

// A contents workbook whose five sorted sheets hold rows out of order.
std::shared_ptr<test::TestBook> unsorted_book() {
    // The rows are ordered so that a correct result needs year, then number, then page, with pages
    // compared as numbers so 2 precedes 10. The all-empty row sorts past the filled rows and so
    // drops out of the used range that texts reads.
    auto book = test::make_contents_book({
        {"Б", "", "", "10", "", "05", "1995", ""},
        {"", "", "", "", "", "", "", ""},
        {"В", "", "", "2", "", "05", "1995", ""},
        {"Г", "", "", "7", "", "12", "1992", ""},
        {"Д", "", "", "1", "", "05", "1992", ""},
    });
    // The sheet has no header row, and the expected "а", "Б", "Я" order shows that letter case is
    // ignored.
    test::fill(book->book.worksheet(layout::kAuthors), {{"Я", "3"}, {"а", "2"}, {"Б", "1"}});
    // Two rows share "Я", so the second column decides between them: "2" sorts before "3".
    test::fill(book->book.worksheet(layout::kRubriks), {{"Я", "3", ""}, {"Я", "2", "x"}, {"а", "9", ""}});
    // The only differing keys sit in column 4, which holds the sort key.
    test::fill(book->book.worksheet(layout::kAuthorsSummary),
               {{"", "", "", "ПЕТ", "ПЕТРОВ", ""}, {"", "", "", "АБР", "АБРАМОВ", ""}});
    // The expected Б, А, Я shows that column 5 sorts first ("0" before "1"), and column 1 then
    // orders А before Я.
    test::fill(book->book.worksheet(layout::kRubriksSummary),
               {{"Я", "", "", "", "1", ""}, {"Б", "", "", "", "0", ""}, {"А", "", "", "", "1", ""}});
    return book;
}

// Returns one 1-based column as one-cell rows so it can be compared with a Rows literal. It relies
// on texts returning equal-width rows.
Rows column(const wb::Worksheet& sheet, int col) {
    Rows out;
    for (const auto& r : test::texts(sheet)) out.push_back({r[static_cast<std::size_t>(col - 1)]});
    return out;
}

TEST(SortContentBook, EverySheetByItsKeys) {
    NullUi ui;
    Session session(ui);
    auto book = unsorted_book();
    session.content_book = book;
    Sort_Content_Book(session);

    // Header stays; year, number, page with page 2 before 10; the blank row last.
    EXPECT_EQ(test::texts(book->book.worksheet(layout::kContents)), (Rows{test::kHeader,
                                                                          {"Д", "", "", "1", "", "05", "1992", ""},
                                                                          {"Г", "", "", "7", "", "12", "1992", ""},
                                                                          {"В", "", "", "2", "", "05", "1995", ""},
                                                                          {"Б", "", "", "10", "", "05", "1995", ""}}));
    // No header: the first row takes part; letter case is ignored.
    EXPECT_EQ(column(book->book.worksheet(layout::kAuthors), 1), (Rows{{"а"}, {"Б"}, {"Я"}}));
    EXPECT_EQ(test::texts(book->book.worksheet(layout::kRubriks)),
              (Rows{{"а", "9", ""}, {"Я", "2", "x"}, {"Я", "3", ""}}));
    EXPECT_EQ(column(book->book.worksheet(layout::kAuthorsSummary), 4), (Rows{{"АБР"}, {"ПЕТ"}}));
    EXPECT_EQ(column(book->book.worksheet(layout::kRubriksSummary), 1), (Rows{{"Б"}, {"А"}, {"Я"}}));
    // Sorting changes the sheets but leaves saving to the caller.
    EXPECT_EQ(book->saves, 0);
}

TEST(SortContentBook, CheckModeSortsOnlyTheContents) {
    NullUi ui;
    Session session(ui);
    session.simple_mode = true;
    auto book = unsorted_book();
    session.content_book = book;
    Sort_Content_Book(session);
    // Five rows means the header plus four sorted rows; the blank row falls outside the used
    // range, just as in a full sort.
    EXPECT_EQ(column(book->book.worksheet(layout::kContents), 3).size(), 5u);
    EXPECT_EQ(test::texts(book->book.worksheet(layout::kContents))[1][0], "Д");
    // The authors stay in fill order, which shows simple_mode skips every sheet but "Содержание".
    EXPECT_EQ(column(book->book.worksheet(layout::kAuthors), 1), (Rows{{"Я"}, {"а"}, {"Б"}}));
}

TEST(SortContentBook, NothingWithoutABook) {
    NullUi ui;
    Session session(ui);
    EXPECT_NO_THROW(Sort_Content_Book(session));
}

TEST(SortContentBook, AFailedSortStopsWithTheSheetsMessage) {
    NullUi ui;
    Session session(ui);
    auto book = unsorted_book();
    // Set before Sort_Content_Book runs, because TestBook::worksheet reads fail_sort only when it
    // first wraps a sheet. unsorted_book filled the sheets through book->book, so no sheet is
    // wrapped yet.
    book->fail_sort = {layout::kAuthors};
    session.content_book = book;
    try {
        Sort_Content_Book(session);
        FAIL() << "no error";
    } catch (const StageError& e) {
        EXPECT_STREQ(e.what(), "Не могу отсортировать авторов!");
    }
    // "Содержание" was sorted before; "Рубрики" and later are left alone.
    EXPECT_EQ(test::texts(book->book.worksheet(layout::kContents))[1][0], "Д");
    // The rubrics column still reads 3, 2, 9 in fill order, so sorting stopped at the authors
    // sheet.
    EXPECT_EQ(column(book->book.worksheet(layout::kRubriks), 2), (Rows{{"3"}, {"2"}, {"9"}}));
}

TEST(SortContentBook, AMissingSheetReportsTheSpreadsheetsError) {
    NullUi ui;
    Session session(ui);
    // Only "Содержание" exists, so asking for any other sheet fails inside the workbook. The test
    // expects that failure to arrive as wb::SheetError rather than as a StageError.
    auto book = std::make_shared<test::TestBook>();
    book->book.add_sheet(layout::kContents);
    session.content_book = book;
    EXPECT_THROW(Sort_Content_Book(session), wb::SheetError);
}

}  // namespace
}  // namespace ogl
