/*
 * Runs the index build over the session's contents workbook: after the first sort and the loading
 * of the rubric groups, it reads "Типы рубрик", "Синонимы" and "Содержание" into one IndexRun
 * whose tables the parsing and summary steps then fill in turn. build_issues walks the article
 * rows once, naming each issue's range and, in build mode, parsing each row as it goes.
 * write_index_sheets and the Build_ steps then write the derived sheets, and the book is sorted
 * after each write. All steps share the session's Ui for both progress bars and the status line.
 */
#include "index/initiate_data.h"

#include <string>

#include "collect/sort_book.h"
#include "common/format.h"
#include "index/parse.h"
#include "index/reference_lists.h"
#include "index/summaries.h"
#include "session/content_book.h"
#include "workbook/layout.h"

namespace ogl {

namespace {

// The one message that every failure of the run is reported under; the spreadsheet's reason
// travels as the detail.
constexpr const char* kReadFailed = "Не могу прочитать данные!";
// The span of the global progress bar; a run with no workbook sets the bar straight to it.
constexpr int kGlobalSteps = 15;

// "Типы рубрик": rubric, and 1 when column B is exactly "таблица".
void load_types_of_rubriks(Session& session, Ui& bars, IndexRun& run) {
    const wb::Block block = session.content_book->worksheet(layout::kRubriksTypes).read_used();
    const int rows = block.rows();
    // rows + 1 entries, so that entry r holds sheet row r and entry 0 stays the empty slot.
    run.rubriks_types.assign(static_cast<std::size_t>(rows) + 1, rubriks_type_element{});
    bars.progress_step(Ui::Bar::Global);
    bars.progress_setup(Ui::Bar::Local, 0, rows);
    session.ui->set_status("Загрузка листа \"Типы рубрик\"...");
    for (int r = 1; r <= rows; ++r) {
        bars.progress_step(Ui::Bar::Local);
        rubriks_type_element& e = run.rubriks_types[static_cast<std::size_t>(r)];
        e.rubric = block.text(r, 1);
        // Only the exact text counts: any other value, "Таблица" included, gives a list rubric.
        e.is_table = block.text(r, 2) == "таблица" ? 1 : 0;
    }
}

// "Синонимы": alias and canonical name.
void load_sinonims(Session& session, Ui& bars, IndexRun& run) {
    const wb::Block block = session.content_book->worksheet(layout::kSinonims).read_used();
    const int rows = block.rows();
    run.sinonims.assign(static_cast<std::size_t>(rows) + 1, sinonims_element{});
    bars.progress_step(Ui::Bar::Global);
    bars.progress_setup(Ui::Bar::Local, 0, rows);
    session.ui->set_status("Загрузка листа \"Синонимы\"...");
    for (int r = 1; r <= rows; ++r) {
        bars.progress_step(Ui::Bar::Local);
        sinonims_element& e = run.sinonims[static_cast<std::size_t>(r)];
        e.alias = block.text(r, 1);
        e.canonical = block.text(r, 2);
    }
}

// "Содержание" into run.articles, entry r = row r (row 1 is the header).
void load_articles(Session& session, Ui& bars, IndexRun& run) {
    const wb::Block block = session.content_book->worksheet(layout::kContents).read_used();
    const int rows = block.rows();
    run.articles.assign(static_cast<std::size_t>(rows) + 1, TMyContent{});
    bars.progress_step(Ui::Bar::Global);
    bars.progress_setup(Ui::Bar::Local, 1, rows);
    session.ui->set_status("Загрузка массива статей...");
    for (int r = 1; r <= rows; ++r) {
        bars.progress_step(Ui::Bar::Local);
        // Row 1, the header, is loaded like any other row, but build_issues starts at row 2.
        run.articles[static_cast<std::size_t>(r)] = content_row(block, r);
    }
}

// Indexes the authors and rubrics of one row; a row whose authors fail the
// check gives one error entry.
void parse_row(Session& session, IndexRun& run, int r) {
    const TMyContent& a = run.articles[static_cast<std::size_t>(r)];
    // Both the authors and the rubric path are indexed whatever the check says; only the error
    // entry depends on it.
    if (!Index_Authors(run, a.rubric, a.author, r))
        session.Add_Error(a.year, a.number, a.page, Format("Некорректное имя автора - \"%s\"", {a.author}));
    Index_Rubriks(run, a.rubric, r);
}

// Names the issue's rows, first to last, through the layout helpers and adds its key to the
// session's issue list, which Initiate_Data sorts at the end.
void add_issue(Session& session, const std::string& key, int first, int last) {
    session.content_book->add_name(layout::issue_range_name(key), layout::issue_range_reference(first, last));
    session.issue_list.add(key);
}

// The issues: consecutive rows with the same key form one issue; two rows in
// a row without an issue number end the contents.
void build_issues(Session& session, Ui& bars, IndexRun& run, bool build_mode) {
    Ui& ui = *session.ui;
    // Entry 0 is the empty slot, so rows is the last sheet row; row 1 is the header and row 2 the
    // first article.
    const int rows = static_cast<int>(run.articles.size()) - 1;
    auto key_of = [&](int r) {
        const TMyContent& a = run.articles[static_cast<std::size_t>(r)];
        return layout::issue_key(a.year, a.number);
    };
    // A sheet with no article row makes no names.
    if (rows < 2) {
        bars.progress_step(Ui::Bar::Global);
        ui.set_status("Построение списка номеров...");
        return;
    }

    // The first article opens the first issue and is parsed here, because the loop starts at row
    // 3.
    std::string key = key_of(2);
    int first = 2;
    if (build_mode) parse_row(session, run, 2);
    bars.progress_step(Ui::Bar::Global);
    bars.progress_setup(Ui::Bar::Local, 3, rows);
    ui.set_status("Построение списка номеров...");
    for (int r = 3; r <= rows; ++r) {
        bars.progress_step(Ui::Bar::Local);
        ui.set_status(Format("Построение списка номеров (строка %d)...", {r}));
        // Taken before key is overwritten, so the issue that just ended is named under the
        // previous row's key and ends at row r - 1. Example: rows 2 and 3 with one key and row 4
        // with another name rows 2 to 3 at r = 4, and the final call names row 4 alone.
        const std::string& previous_number = run.articles[static_cast<std::size_t>(r - 1)].number;
        std::string previous_key = std::move(key);
        if (build_mode) parse_row(session, run, r);
        key = key_of(r);
        if (key != previous_key) {
            ui.set_status(Format("Построение списка номеров... (%s)", {previous_key}));
            add_issue(session, previous_key, first, r - 1);
            first = r;
        }
        // The row that ends the contents is still compared and parsed before the loop stops.
        if (previous_number.empty() && run.articles[static_cast<std::size_t>(r)].number.empty()) break;
    }
    // The open issue is named up to the last sheet row unless its key is "_".
    if (key != "_") add_issue(session, key, first, rows);
}

// "Авторы" and "Рубрики" written as one block each; an empty index leaves its
// sheet empty.
void write_index_sheets(Session& session, Ui& bars, IndexRun& run) {
    wb::Workbook& book = *session.content_book;
    // A size of 1 means only the empty entry 0, so nothing is written and the sheet stays as
    // cleared.
    const int authors = static_cast<int>(run.authors_index.size()) - 1;
    if (authors > 0) {
        wb::Block out(authors, 2);
        for (int k = 1; k <= authors; ++k) {
            const index_element& e = run.authors_index[static_cast<std::size_t>(k)];
            out.set_text(k, 1, e.author);
            out.set_number(k, 2, e.content_row);
        }
        book.worksheet(layout::kAuthors).write(1, 1, out);
    }
    bars.progress_step(Ui::Bar::Global);
    // Sorting after each index sheet is written means the later steps, which group consecutive
    // equal names, read sorted sheets.
    Sort_Content_Book(session);

    const int rubriks = static_cast<int>(run.rubriks_index.size()) - 1;
    if (rubriks > 0) {
        wb::Block out(rubriks, 3);
        for (int k = 1; k <= rubriks; ++k) {
            const rubr_index_element& e = run.rubriks_index[static_cast<std::size_t>(k)];
            if (!e.rubric.empty()) out.set_text(k, 1, e.rubric);
            out.set_number(k, 2, e.content_row);
            if (!e.parent_path.empty()) out.set_text(k, 3, e.parent_path);
        }
        book.worksheet(layout::kRubriks).write(1, 1, out);
    }
    bars.progress_step(Ui::Bar::Global);
    Sort_Content_Book(session);
}

}  // namespace

void Initiate_Data(Session& session) {
    Ui& bars = *session.ui;
    // With no contents workbook the bars are shown complete and nothing else happens.
    if (!session.content_book) {
        bars.progress_set(Ui::Bar::Local, 0);
        bars.progress_set(Ui::Bar::Global, kGlobalSteps);
        return;
    }
    Ui& ui = *session.ui;
    wb::Workbook& book = *session.content_book;
    const bool build_mode = !session.simple_mode;

    // Outside the guarded block: these report their own errors.
    Sort_Content_Book(session);
    // Fills session.rubriks_groups, which run.rubriks_groups points to below; the pointer holds
    // only while the session keeps that list.
    Load_Rubriks_Types(session);

    IndexRun run;
    run.rubriks_groups = &session.rubriks_groups;
    bars.progress_setup(Ui::Bar::Global, 0, kGlobalSteps);

    // Before the names are touched: a failure here saves nothing.
    try {
        // The result is discarded: the call matters here only in that it can fail before anything
        // is cleared.
        book.worksheet(layout::kContents);
        if (build_mode) {
            // In build mode the five derived sheets are emptied first, so rows left over from an
            // earlier, longer run cannot survive.
            for (const char* name : {layout::kAuthors, layout::kRubriks, layout::kAuthorsSummary,
                                     layout::kRubriksSummary, layout::kTriplets})
                book.worksheet(name).clear();
            load_types_of_rubriks(session, bars, run);
            load_sinonims(session, bars, run);
        }
    } catch (const std::exception& e) {
        throw StageError(kReadFailed, e.what());
    }

    // The inner block: whatever happens in it, the workbook is saved as far
    // as the run had come before a failure is reported.
    std::string failure;
    bool failed = false;
    try {
        const int count = book.name_count();
        // Each pass deletes the current first name, so count passes remove every name that existed
        // at the start, however the rest renumber.
        for (int i = 0; i < count; ++i) book.delete_name(book.name_item(1).name);
        session.issue_list.clear();

        load_articles(session, bars, run);
        build_issues(session, bars, run, build_mode);
        if (build_mode) {
            write_index_sheets(session, bars, run);
            Build_Authors_Summary(session, run);
            Build_Rubriks_Summary(session, run);
            Build_Triplets(session, run);
        }

        bars.progress_step(Ui::Bar::Global);
        ui.set_status("Сохранение файла...");
        bars.progress_finish(Ui::Bar::Local);
        session.issue_list.sort();
        if (!session.issue_list.empty()) session.issue_list.select(0);
    } catch (const std::exception& e) {
        failed = true;
        failure = e.what();
    }

    try {
        // The save runs whether or not the inner block failed, so the sheets and names written so
        // far are kept.
        Save_Content_Book(session, book);
    } catch (const StageError&) {
        // A StageError from the save already carries its own message and passes through unchanged;
        // any other failure is wrapped under kReadFailed.
        throw;
    } catch (const std::exception& e) {
        throw StageError(kReadFailed, e.what());
    }
    run = IndexRun{};
    ui.set_status("Готово");
    bars.progress_step(Ui::Bar::Global);
    // A failure of the inner block is raised only after the save, the status and the global step
    // above.
    if (failed) throw StageError(kReadFailed, failure);

    bars.progress_finish(Ui::Bar::Local);
    bars.progress_finish(Ui::Bar::Global);
}

}  // namespace ogl
