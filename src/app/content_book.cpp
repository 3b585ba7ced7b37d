/*
 * Opens the content workbook for a session and fills the volume list from the workbook's names.
 * The file is chosen before the open is attempted: in simple mode the user picks one from the
 * application folder, otherwise it is the session's content book. Excel_Show lets the Ui process
 * its events and runs whether the open succeeded or failed.
 */
#include "app/content_book.h"

#include "common/cp1251.h"

namespace ogl {

void Excel_Show(Session& session) { session.ui->process_events(); }

void Open_Content_Book(Session& session) {
    std::filesystem::path file;
    if (session.simple_mode) {
        const auto chosen = session.ui->choose_files(session.app_folder, false);
        if (!chosen.empty()) file = chosen.front();
    } else {
        file = session.content_book_file();
        std::error_code ec;
        // Only notes the clash; the .xls file is still the one opened.
        if (file.extension() == ".xls" && std::filesystem::exists(session.file("content.xlsx"), ec))
            session.content_book_note = "В папке есть и content.xls, и content.xlsx: используется content.xls";
    }
    // The file is chosen even when no engine is connected or a book is already open; only the
    // opening is skipped.
    if (!session.excel_app || session.content_book) return;

    bool failed = false;
    std::string reason;
    try {
        if (file.empty()) throw wb::SheetError("Файл не выбран");
        session.content_book = session.excel_app->open(file);
        session.edt_volumes.clear();
        const int count = session.content_book->name_count();
        // Workbook names are numbered from 1.
        for (int i = 1; i <= count; ++i) {
            const std::string name = session.content_book->name_item(i).name;
            // The first four characters are dropped, so "abcdEFG" adds "EFG" and a name of four
            // characters or fewer adds an empty string.
            session.edt_volumes.add(name.size() > 4 ? name.substr(4) : std::string());
        }
        session.edt_volumes.sort();
        if (!session.edt_volumes.empty()) session.edt_volumes.select(0);
    } catch (const std::exception& e) {
        failed = true;
        reason = e.what();
    }
    Excel_Show(session);
    if (failed) {
        // File names are file-system bytes (UTF-8); the detail is a program text.
        const std::string where = cp1251::from_utf8(file.string());
        // With no file chosen, the path is empty and the detail is the reason alone.
        throw StageError(kCannotOpenBook, where.empty() ? reason : where + ": " + reason);
    }
}

}  // namespace ogl
