#include "collect/collect_data.h"

#include <optional>
#include <set>
#include <vector>

#include "collect/normalize.h"
#include "collect/sort_book.h"
#include "collect/validate.h"
#include "common/cp1251.h"
#include "common/format.h"
#include "session/content_book.h"
#include "workbook/layout.h"

namespace ogl {

namespace {

constexpr int kFields = 8;

constexpr const char* kMsgLossyText =
    "Символы вне кодировки Windows-1251 заменены на \"?\" (столбец %s), см. файл %s, строку %d";
constexpr const char* kMsgLongText =
    "Текст длиннее %d знаков, больше, чем вмещает ячейка .xls, обрезан до %d знаков (столбец %s), см. файл %s, "
    "строку %d";

// The file name as the program's texts show it.
std::string display_name(const std::filesystem::path& path) { return cp1251::path_text(path); }

// Reads one issue workbook and appends one element per data row of its sheet
// "Содержание". Throws wb::SheetError (or anything the engine throws) when the
// workbook cannot be read as the stage needs it; the message names the file
// once (the engine's reason for not opening it comes without the file, a
// workbook names itself when a sheet is missing).
void read_issue_book(Session& session, const std::filesystem::path& path, bool interpolation,
                     std::vector<temp_content_element>& rows) {
    try {
        session.source_book = session.excel_app->open(path);
    } catch (const std::exception& e) {
        throw wb::SheetError(display_name(path) + ": " + e.what());
    }
    wb::Worksheet& sheet = session.source_book->worksheet(layout::kContents);
    const wb::Range used = sheet.used_range();
    const wb::Block block = sheet.read(used);
    const std::vector<std::pair<int, int>> lossy = sheet.lossy_texts(used);
    auto next_lossy = lossy.begin();
    const std::size_t max_length = session.content_book->max_text_length();
    const int row_count = block.rows();
    if (row_count >= 2 && block.cols() < kFields)
        throw wb::SheetError(display_name(path) + ": на листе \"" + std::string(layout::kContents) +
                             "\" меньше восьми столбцов");
    if (interpolation && row_count < 2)
        throw wb::SheetError(display_name(path) + ": на листе \"" + std::string(layout::kContents) +
                             "\" нет ни одной статьи, а интерполяция требует первую статью");

    // A text cell is cleaned where it stands, with no copy of it first.
    auto cell = [&](int r, int c) {
        if (r > block.rows() || c > block.cols()) return std::string();
        const wb::Value& value = block.at(r, c);
        return value.is_text() ? Clean_Text(value.text_value()) : Clean_Text(value.as_text());
    };
    std::string first_number, first_year, first_responsible;
    if (interpolation) {
        first_number = Pad_Number(cell(2, layout::kColNumber));
        first_year = cell(2, layout::kColYear);
        first_responsible = cell(2, layout::kColResponsible);
    }

    const std::string file_name = display_name(path);
    for (int r = 2; r <= row_count; ++r) {
        temp_content_element e;
        e.rubric = cell(r, layout::kColRubric);
        e.author = cell(r, layout::kColAuthor);
        e.title = cell(r, layout::kColTitle);
        e.page = Normalize_Integer(cell(r, layout::kColPage));
        e.link = cell(r, layout::kColLink);
        if (interpolation) {
            e.number = first_number;
            e.year = first_year;
            e.responsible = first_responsible;
        } else {
            e.number = Pad_Number(cell(r, layout::kColNumber));
            e.year = cell(r, layout::kColYear);
            e.responsible = cell(r, layout::kColResponsible);
        }
        Check_Row(session.errors, interpolation, file_name, r, e);

        // What the contents workbook cannot hold as it was, reported per cell.
        auto report = [&](const std::string& message) { session.errors.Add_Error(e.year, e.number, e.page, message); };
        auto is_read = [&](int c) { return c <= kFields && (!interpolation || r == 2 || c < layout::kColNumber); };
        for (; next_lossy != lossy.end() && next_lossy->first <= r; ++next_lossy)
            if (next_lossy->first == r && is_read(next_lossy->second))
                report(Format(kMsgLossyText, {wb::column_letters(next_lossy->second), file_name, r}));
        if (max_length > 0) {
            std::string* fields[kFields] = {&e.rubric, &e.author, &e.title, &e.page,
                                            &e.link,   &e.number, &e.year,  &e.responsible};
            for (int c = 0; c < kFields; ++c) {
                if (fields[c]->size() <= max_length) continue;
                fields[c]->resize(max_length);
                const auto limit = static_cast<unsigned long>(max_length);
                if (is_read(c + 1))
                    report(Format(kMsgLongText, {limit, limit, wb::column_letters(c + 1), file_name, r}));
            }
        }
        rows.push_back(std::move(e));
    }
}

// Replaces everything below the header row of "Содержание" with the rows,
// whose texts move into the sheet.
void write_contents(Session& session, std::vector<temp_content_element>& rows) {
    wb::Worksheet& sheet = session.content_book->worksheet(layout::kContents);
    const wb::Range used = sheet.used_range();
    const wb::Block header = sheet.read(sheet.range("A1", wb::cell_address(1, used.last_col)));
    // Clear the contents only: the cells keep their formats (the text format
    // of the page, number and year columns, for one).
    sheet.write(1, 1, wb::Block(used.row_count(), used.col_count()));
    sheet.write(1, 1, header);
    session.ui->progress_step(Ui::Bar::Global);

    const int n = static_cast<int>(rows.size());
    session.ui->progress_setup(Ui::Bar::Local, 0, n);
    if (n == 0) return;
    wb::Block block(n, kFields);
    for (int k = 0; k < n; ++k) {
        session.ui->progress_step(Ui::Bar::Local);
        temp_content_element& e = rows[static_cast<std::size_t>(k)];
        if (e.page.empty()) continue;
        std::string* fields[kFields] = {&e.rubric, &e.author, &e.title, &e.page,
                                        &e.link,   &e.number, &e.year,  &e.responsible};
        for (int c = 0; c < kFields; ++c) block.set_text(k + 1, c + 1, std::move(*fields[c]));
    }
    sheet.write(2, 1, block);
}

// The issue key of a row as "Содержание" holds it, or nothing for a row
// without year and number.
std::optional<std::string> row_issue(const std::string& year, const std::string& number) {
    if (year.empty() && number.empty()) return std::nullopt;
    return layout::issue_key(year, number);
}

// The issues the rows read belong to.
std::set<std::string> collected_issues(const std::vector<temp_content_element>& rows) {
    std::set<std::string> keys;
    for (const temp_content_element& e : rows)
        if (auto key = row_issue(e.year, e.number)) keys.insert(std::move(*key));
    return keys;
}

// The issues that "Содержание" holds now and the rows read do not, in the
// sheet's order; with `keep`, every row of those issues is appended to it.
std::vector<std::string> issues_left_out(Session& session, const std::set<std::string>& collected,
                                         std::vector<temp_content_element>* keep) {
    wb::Worksheet& sheet = session.content_book->worksheet(layout::kContents);
    const wb::Range used = sheet.used_range();
    std::vector<std::string> left_out;
    if (used.last_row < 2) return left_out;
    // Without rows to keep only the columns of the issue key are read.
    const int first_col = keep ? 1 : layout::kColNumber;
    const int last_col = keep ? kFields : layout::kColYear;
    const wb::Block block =
        sheet.read(sheet.range(wb::cell_address(2, first_col), wb::cell_address(used.last_row, last_col)));
    auto text = [&](int r, int c) {
        return c <= block.cols() + first_col - 1 ? block.text(r, c - first_col + 1) : std::string();
    };
    std::set<std::string> seen;
    for (int r = 1; r <= block.rows(); ++r) {
        const auto key = row_issue(text(r, layout::kColYear), text(r, layout::kColNumber));
        if (!key || collected.count(*key)) continue;
        if (seen.insert(*key).second) left_out.push_back(*key);
        if (!keep) continue;
        temp_content_element e;
        e.rubric = text(r, layout::kColRubric);
        e.author = text(r, layout::kColAuthor);
        e.title = text(r, layout::kColTitle);
        e.page = text(r, layout::kColPage);
        e.link = text(r, layout::kColLink);
        e.number = text(r, layout::kColNumber);
        e.year = text(r, layout::kColYear);
        e.responsible = text(r, layout::kColResponsible);
        keep->push_back(std::move(e));
    }
    return left_out;
}

// "1992_01, 1992_02, ..." (at most twenty, then how many more).
std::string issue_list_text(const std::vector<std::string>& keys) {
    constexpr std::size_t kShown = 20;
    std::string text;
    for (std::size_t i = 0; i < keys.size() && i < kShown; ++i) text += (i ? ", " : "") + keys[i];
    if (keys.size() > kShown) text += " и ещё " + std::to_string(keys.size() - kShown);
    return text;
}

[[noreturn]] void fail_stage(const std::string& message, const std::exception& cause) {
    if (const auto* stage = dynamic_cast<const StageError*>(&cause)) throw *stage;
    throw StageError(message, cause.what());
}

}  // namespace

void btn_Collect_DataClick(Session& session) {
    Ui& ui = *session.ui;
    // The write phase needs the contents workbook; refuse before asking anything.
    require_content_book(session, ("книга " + session.content_book_name() + " не открыта").c_str());

    const std::vector<std::filesystem::path> files = ui.choose_files(session.app_folder, true);
    if (files.empty()) return;
    const bool interpolation = ui.ask_yes_no(kInterpolationCaption, kInterpolationQuestion);

    ui.set_status("Объединение файлов...");
    ui.progress_setup(Ui::Bar::Local, 0, static_cast<int>(files.size()));
    ui.progress_setup(Ui::Bar::Global, 0, 3);

    std::vector<temp_content_element> rows;
    for (const auto& path : files) {
        ui.progress_step(Ui::Bar::Local);
        ui.set_status("Чтение файла " + cp1251::path_text(path.filename()) + "...");
        ui.process_events();
        if (!session.excel_app || session.source_book) continue;
        try {
            read_issue_book(session, path, interpolation, rows);
        } catch (const std::exception& e) {
            if (session.source_book) session.excel_app->close(session.source_book);
            session.source_book.reset();
            throw StageError(kCannotOpenBook, e.what());
        }
        session.excel_app->close(session.source_book);
        session.source_book.reset();
    }

    // Issues that "Содержание" holds and the chosen workbooks do not: kept
    // with --update (or when the user chooses so in the window), else named
    // before they go.
    const std::set<std::string> collected = collected_issues(rows);
    if (session.collect_update) {
        issues_left_out(session, collected, &rows);
    } else if (const auto left_out = issues_left_out(session, collected, nullptr); !left_out.empty()) {
        const int choice = ui.choose("Сборка " + session.content_book_name(),
                                     "Из " + session.content_book_name() +
                                         " будут удалены номера: " + issue_list_text(left_out) + ". Продолжить?",
                                     {"Продолжить", "Обновить только выбранные номера", "Отмена"}, 0);
        if (choice == 2) {
            ui.set_status("Сборка отменена");
            return;
        }
        if (choice == 1) issues_left_out(session, collected, &rows);
    }

    ui.set_status("Выгрузка в файл \"" + session.content_book_name() + "\"...");
    ui.process_events();
    const int row_total = static_cast<int>(rows.size());
    std::exception_ptr failure;
    try {
        write_contents(session, rows);
    } catch (...) {
        failure = std::current_exception();
    }
    // Whether the writing worked or not, the rows go and the workbook is sorted.
    rows.clear();
    Excel_Show(session);
    try {
        Sort_Content_Book(session);
    } catch (...) {
        if (!failure) failure = std::current_exception();
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            fail_stage("Не могу записать данные в книгу!", e);
        }
    }

    ui.progress_step(Ui::Bar::Global);
    ui.set_status("Сохранение \"" + session.content_book_name() + "\"...");
    ui.process_events();
    try {
        Save_Content_Book(session, *session.content_book);
    } catch (const std::exception& e) {
        fail_stage("Не могу сохранить книгу!", e);
    }
    ui.progress_set(Ui::Bar::Global, 3);
    ui.progress_set(Ui::Bar::Local, row_total);
    ui.set_status("Ok");
}

}  // namespace ogl
