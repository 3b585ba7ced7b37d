/*
 * Builds the three summary sheets from sorted sheets. Each step reads a sheet, groups its
 * consecutive equal values with Find_Runs, appends one summary entry per run to the IndexRun and
 * writes the summary from A1 with write_summary, which sorts the book afterwards. The steps depend
 * on that order: authors are summarised from "Авторы" and triplets from the sorted "Авторы
 * (свод)", and the rubric step first reloads rubriks_index from the sorted "Рубрики" so that
 * Rubrik_Display_Type can follow its rows to the articles.
 */
#include "index/summaries.h"

#include <cmath>

#include "collect/sort_book.h"
#include "common/format.h"
#include "common/integers.h"
#include "workbook/layout.h"

namespace ogl {

namespace {

// Texts are written as texts; an empty text leaves the cell empty.
void put_text(wb::Block& block, int r, int c, const std::string& text) {
    if (!text.empty()) block.set_text(r, c, text);
}

// A row number stored in a sheet: a whole number, or the text of one.
int row_number(const wb::Block& block, int r, int c) {
    // Example: 12.0 or the text "12" give 12, while 12.5 throws with the cell's row and column.
    const wb::Value& v = block.at(r, c);
    if (v.is_number()) {
        const double n = v.number_value();
        // The magnitude bound keeps the cast to int within its range.
        if (n == std::floor(n) && std::fabs(n) < 2147483647.0) return static_cast<int>(n);
    } else if (v.is_text()) {
        const std::string& t = v.text_value();
        if (const auto n = parse_int(t, IntegerRules{.sign = false, .leading_spaces = false, .max_digits = 9}))
            return *n;
    }
    throw wb::SheetError(Format("строка %d, столбец %d: \"%s\" не номер строки", {r, c, v.as_text()}));
}

void begin_step(Session& session, const wb::Block& block) {
    // Find_Runs steps the bar once for each row from 2 on, which this range matches.
    session.ui->progress_setup(Ui::Bar::Local, 2, block.rows());
}

// Reads the sheet a step works on and shows the step's status.
wb::Block start_step(Session& session, const char* sheet, const char* status) {
    wb::Block block = session.content_book->worksheet(sheet).read_used();
    session.ui->set_status(status);
    session.ui->progress_step(Ui::Bar::Global);
    begin_step(session, block);
    return block;
}

// Writes a summary (entry 0 unused) into its sheet from A1: the name, first
// row and row count of each entry, then what `more` puts after them; then the
// book is sorted, as after every step.
template <class T, class More>
void write_summary(Session& session, const char* sheet, const std::vector<T>& summary, std::string T::*name, int cols,
                   More more) {
    const int n = static_cast<int>(summary.size()) - 1;
    // With no entries nothing is written, but the book is still sorted.
    if (n > 0) {
        wb::Block out(n, cols);
        for (int k = 1; k <= n; ++k) {
            const T& e = summary[static_cast<std::size_t>(k)];
            put_text(out, k, 1, e.*name);
            out.set_number(k, 2, e.first_row);
            out.set_number(k, 3, e.row_count);
            more(out, k, e);
        }
        session.content_book->worksheet(sheet).write(1, 1, out);
    }
    Sort_Content_Book(session);
}

}  // namespace

std::vector<SheetRun> Find_Runs(const wb::Block& block, int col, Ui* ui) {
    std::vector<SheetRun> runs;
    // A blank block gives no runs, so the summary keeps only its entry 0.
    if (block.blank()) return runs;
    const int rows = block.rows();
    std::string current = block.text(1, col);
    int first = 1;
    for (int p = 2; p <= rows; ++p) {
        if (ui) ui->progress_step(Ui::Bar::Local);
        std::string next = block.text(p, col);
        if (next != current) {
            // Example: column values A, A, B give runs (A, 1, 2) and (B, 3, 1); the last run is
            // closed after the loop.
            runs.push_back(SheetRun{std::move(current), first, p - first});
            first = p;
        }
        current = std::move(next);
    }
    runs.push_back(SheetRun{std::move(current), first, rows - first + 1});
    return runs;
}

void Build_Authors_Summary(Session& session, IndexRun& run) {
    Ui& ui = *session.ui;
    const wb::Block block = start_step(session, layout::kAuthors, "Построение списка авторов...");

    for (SheetRun& r : Find_Runs(block, 1, &ui)) {
        std::string surname = Last_Word(r.value);
        // The triplet is the first three bytes of the surname, or all of it when the surname is
        // shorter.
        std::string triplet = surname.substr(0, 3);
        run.authors_summary.push_back(
            authors_element{std::move(r.value), r.first_row, r.row_count, std::move(triplet), std::move(surname)});
    }

    write_summary(session, layout::kAuthorsSummary, run.authors_summary, &authors_element::author, 5,
                  [](wb::Block& out, int k, const authors_element& e) {
                      put_text(out, k, 4, e.triplet);
                      put_text(out, k, 5, e.surname);
                  });
    ui.progress_step(Ui::Bar::Global);
}

void Build_Rubriks_Summary(Session& session, IndexRun& run) {
    Ui& ui = *session.ui;
    wb::Workbook& book = *session.content_book;
    const wb::Block block = book.worksheet(layout::kRubriks).read_used();
    ui.progress_step(Ui::Bar::Global);
    begin_step(session, block);

    // rubriks_index now mirrors the sorted sheet: entry r is its row r.
    const int rows = block.blank() ? 0 : block.rows();
    run.rubriks_index.assign(static_cast<std::size_t>(rows) + 1, rubr_index_element{});
    for (int r = 1; r <= rows; ++r) {
        ui.progress_step(Ui::Bar::Local);
        rubr_index_element& e = run.rubriks_index[static_cast<std::size_t>(r)];
        // Only columns 1 and 2 are read back; parent paths stay empty in the reloaded entries, and
        // a stored row number that is not whole fails the step.
        e.rubric = block.text(r, 1);
        e.content_row = row_number(block, r, 2);
    }

    ui.set_status("Построение списка рубрик...");
    ui.progress_step(Ui::Bar::Global);
    // The local bar is set up again for the grouping pass over the same rows.
    begin_step(session, block);
    for (SheetRun& r : Find_Runs(block, 1, &ui)) {
        run.rubriks_summary.push_back(rubriks_element{std::move(r.value), r.first_row, r.row_count, 0, 0, 0});
        // k is the index of the new entry, which Rubrik_Display_Type reads back from
        // rubriks_summary.
        const int k = static_cast<int>(run.rubriks_summary.size()) - 1;
        rubriks_element& e = run.rubriks_summary.back();
        // Classified under the canonical name; the row keeps the stored one.
        const std::string name = Find_Sinonim(run, e.rubric);
        e.rubric_type = Rubrik_Display_Type(run, k, name);
        e.group = Find_Rubrik_Group(run, name);
    }

    write_summary(session, layout::kRubriksSummary, run.rubriks_summary, &rubriks_element::rubric, 5,
                  [](wb::Block& out, int k, const rubriks_element& e) {
                      out.set_number(k, 4, e.rubric_type);
                      out.set_number(k, 5, e.group);
                  });
    ui.progress_step(Ui::Bar::Global);
}

void Build_Triplets(Session& session, IndexRun& run) {
    Ui& ui = *session.ui;
    const wb::Block block = start_step(session, layout::kAuthorsSummary, "Построение списка триплетов...");

    // Runs are taken over column 4, the triplet, so equal triplets group only where they are
    // adjacent in the sheet.
    for (SheetRun& r : Find_Runs(block, 4, &ui)) {
        // The letter is the first byte of the triplet's last word, which is the triplet's own
        // first byte when it holds no blank.
        std::string letter = Last_Word(r.value).substr(0, 1);
        run.triplets.push_back(triplets_element{std::move(r.value), r.first_row, r.row_count, std::move(letter), 0});
    }

    write_summary(session, layout::kTriplets, run.triplets, &triplets_element::triplet, 4,
                  [](wb::Block& out, int k, const triplets_element& e) { put_text(out, k, 4, e.letter); });
}

}  // namespace ogl
