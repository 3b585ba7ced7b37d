/*
 * Holds the steps every stage uses on the contents workbook: the check that it is open, the
 * refusal while a spreadsheet program holds a file, saving with a kept version, and opening it
 * with the issue list filled. The saves here and in backups call refuse_if_open_elsewhere before
 * touching the file. A user's choice to go on anyway is remembered in
 * session.ignore_spreadsheet_lock, so it is asked once per run.
 */
#include "session/content_book.h"

#include "common/cp1251.h"
#include "session/archive_lock.h"
#include "session/backups.h"

namespace ogl {

wb::Workbook& require_content_book(Session& session, const char* detail) {
    if (!session.content_book) {
        if (detail) throw StageError(kCannotOpenBook, detail);
        throw StageError(kCannotOpenBook);
    }
    return *session.content_book;
}

void refuse_if_open_elsewhere(Session& session, const std::filesystem::path& workbook) {
    if (session.ignore_spreadsheet_lock) return;
    const std::optional<std::string> who = open_in_spreadsheet_program(workbook);
    if (!who) return;
    const std::string name = cp1251::path_text(workbook.filename());
    const std::string message = "Файл " + name + " открыт в редакторе таблиц: " + *who;
    const std::string advice = "Сохраните его там и закройте, затем повторите.";
    // Only a window can ask. Answer 0 is "Продолжить". Any other answer, or a run without a
    // window, stops with the message and advice.
    if (session.ui->interactive() &&
        session.ui->choose("Файл открыт в другой программе",
                           message + ".\n" + advice +
                               "\n\nЕсли редактор таблиц уже закрыт (файл блокировки остался после сбоя), "
                               "можно продолжить. Продолжить?",
                           {"Продолжить", "Отмена"}, 1) == 0) {
        session.ignore_spreadsheet_lock = true;
        return;
    }
    throw StageError(message, advice);
}

void Save_Content_Book(Session& session, wb::Workbook& book) {
    const std::filesystem::path file = book.path();
    refuse_if_open_elsewhere(session, file);
    // The version the save replaces is kept once the new one is written
    // beside it; a save that changes nothing keeps nothing.
    std::optional<std::filesystem::path> kept;
    try {
        // The copy is made from inside the save, so it holds the file as it was just before being
        // replaced. Simple mode keeps no versions.
        book.save_with([&] {
            if (!session.simple_mode) kept = keep_version(session.app_folder, file, session.stage);
        });
    } catch (...) {
        // Nothing was replaced: the copy would only repeat the file.
        std::error_code ec;
        // A failed save left the file as it was, so the copy is removed and the error passed on
        // unchanged.
        if (kept) std::filesystem::remove(*kept, ec);
        throw;
    }
    if (kept) prune_backups(session.app_folder);
}

void Excel_Show(Session& session) { session.ui->process_events(); }

void Open_Content_Book(Session& session) {
    std::filesystem::path file;
    if (session.simple_mode) {
        const auto chosen = session.ui->choose_files(session.app_folder, false);
        if (!chosen.empty()) file = chosen.front();
    } else {
        file = session.content_book_file();
        std::error_code ec;
        // content.xls wins when both exist; the note only tells the user.
        if (file.extension() == ".xls" && std::filesystem::exists(session.file("content.xlsx"), ec))
            session.content_book_note = "В папке есть и content.xls, и content.xlsx: используется content.xls";
    }
    // In simple mode the file is still asked for before this return.
    if (!session.excel_app || session.content_book) return;

    bool failed = false;
    std::string reason;
    try {
        if (file.empty()) throw wb::SheetError("Файл не выбран");
        session.content_book = session.excel_app->open(file);
        // The list is cleared only once the file has opened, so a failed open keeps the old list.
        session.issue_list.clear();
        const int count = session.content_book->name_count();
        for (int i = 1; i <= count; ++i) {
            const std::string name = session.content_book->name_item(i).name;
            // A name of four characters or fewer gives an empty item.
            session.issue_list.add(name.size() > 4 ? name.substr(4) : std::string());
        }
        session.issue_list.sort();
        if (!session.issue_list.empty()) session.issue_list.select(0);
    } catch (const std::exception& e) {
        failed = true;
        reason = e.what();
    }
    // Called on failure as well, before the error is thrown.
    Excel_Show(session);
    if (failed) {
        const std::string where = cp1251::path_text(file);
        // With no file chosen, the path text is empty and the detail is the reason alone.
        throw StageError(kCannotOpenBook, where.empty() ? reason : where + ": " + reason);
    }
}

}  // namespace ogl
