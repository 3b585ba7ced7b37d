// The embedded spreadsheet engine: the in-process stand-in for a spreadsheet
// application. Opens .xls and .xlsx workbooks, picking the format by the
// file's content, not its name.
#pragma once

#include <memory>
#include <vector>

#include "spreadsheet/book.h"

namespace ogl::sheet {

// Loads a workbook from its bytes (format detected by content).
std::unique_ptr<Book> load_book(const std::filesystem::path& path, std::string bytes);
// Opens a workbook file; throws SheetError with a clear message.
std::unique_ptr<Book> open_book(const std::filesystem::path& path);

class Engine : public wb::Application {
public:
    std::shared_ptr<wb::Workbook> open(const std::filesystem::path& path) override;
    void close(const std::shared_ptr<wb::Workbook>& book) override;
    // How many workbooks are open (each is closed again after use).
    int open_count() const { return static_cast<int>(open_.size()); }

private:
    std::vector<std::shared_ptr<wb::Workbook>> open_;
};

}  // namespace ogl::sheet
