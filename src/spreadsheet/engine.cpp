// The engine's entry points: a workbook opened from a file or loaded from
// bytes, its format picked by content.
#include "spreadsheet/engine.h"

#include <algorithm>
#include <new>

#include "common/cp1251.h"
#include "common/lines.h"
#include "spreadsheet/file_stamp.h"
#include "spreadsheet/xls/xls.h"
#include "spreadsheet/xlsx/xlsx.h"

namespace ogl::sheet {

// The engine's messages about a file it opens or loads do not name the file:
// the caller, who chose it, names it once in front of the reason.
std::unique_ptr<Book> load_book(const std::filesystem::path& path, std::string bytes) {
    auto book = std::make_unique<Book>(path);
    try {
        if (xls::looks_like(bytes)) {
            book->set_format(FileFormat::Xls);
            xls::load(*book, std::move(bytes));
        } else if (xlsx::looks_like(bytes)) {
            book->set_format(FileFormat::Xlsx);
            xlsx::load(*book, std::move(bytes));
        } else if (xls::looks_like_old_excel(bytes)) {
            throw SheetError(
                "Это книга Excel 2.0-4.0: такие книги не читаются, сохраните её в формате Excel 97-2003 (.xls)");
        } else {
            throw SheetError("Файл не является книгой Excel (.xls или .xlsx)");
        }
    } catch (const std::bad_alloc&) {
        throw SheetError("Книга слишком велика: не хватает памяти");
    }
    book->mark_saved();
    return book;
}

std::unique_ptr<Book> open_book(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw SheetError("Файл не найден");
    std::string bytes;
    try {
        bytes = read_file(path);
    } catch (const FileReadError& e) {
        // The caller names the file.
        throw SheetError(e.reason().empty() ? std::string(e.what()) : "Не могу прочитать файл: " + e.reason());
    }
    // The file's bytes go to the reader, which keeps them (a package, to
    // write its parts back) or lets them go once read.
    const std::uint64_t hash = hash_bytes(bytes);
    auto book = load_book(path, std::move(bytes));
    book->stamp = stamp_of(path, hash);
    return book;
}

std::shared_ptr<wb::Workbook> Engine::open(const std::filesystem::path& path) {
    std::shared_ptr<wb::Workbook> book = open_book(path);
    open_.push_back(book);
    return book;
}

void Engine::close(const std::shared_ptr<wb::Workbook>& book) {
    open_.erase(std::remove(open_.begin(), open_.end(), book), open_.end());
}

}  // namespace ogl::sheet
