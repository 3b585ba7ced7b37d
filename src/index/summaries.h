// The summary sheets of the index build: "Авторы (свод)", "Рубрики (свод)"
// and "Триплеты". Each step reads the sheet it summarises (already sorted) as
// one block, cuts one column into runs of equal values in a single pass,
// writes its summary sheet as one block from A1 and sorts the workbook again.
//
// They run inside the guarded block of Initiate_Data: every failure (a
// missing sheet, a failing sort, a non-numeric row number) is a thrown
// exception that the caller turns into its own message.
#pragma once

#include <string>
#include <vector>

#include "index/parse.h"
#include "session/session.h"
#include "workbook/workbook.h"

namespace ogl {

// One run of equal texts (exact comparison) in a column of a block.
struct SheetRun {
    std::string value;
    int first_row = 0;
    int row_count = 0;
};

// The runs of column col of a block, in row order; one local progress step per
// row from the second. A block that holds no value at all (an empty sheet
// reads as the single empty cell A1) has no runs.
std::vector<SheetRun> Find_Runs(const wb::Block& block, int col, Ui* ui = nullptr);

// "Авторы" -> "Авторы (свод)": author, first row, row count, triplet, surname.
void Build_Authors_Summary(Session& session, IndexRun& run);
// "Рубрики" -> "Рубрики (свод)": rubric, first row, row count, display type,
// group; reloads run.rubriks_index from the sorted "Рубрики" on the way.
void Build_Rubriks_Summary(Session& session, IndexRun& run);
// "Авторы (свод)" -> "Триплеты": triplet, first row, row count, letter.
void Build_Triplets(Session& session, IndexRun& run);

}  // namespace ogl
