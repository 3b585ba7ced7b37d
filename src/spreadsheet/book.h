// The embedded spreadsheet engine's workbook model: ordered sheets of cells
// holding empty, text (Windows-1251) or number, each with the style index of
// its file format, workbook-level defined names, and whatever a file format
// keeps to write the file back as it was (FormatState).
//
// The file formats live in xls/ and xlsx/; they fill a Book on load and
// produce the file's bytes from it on save.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/collate.h"
#include "workbook/workbook.h"

namespace ogl::sheet {

using wb::SheetError;

// What a file format keeps about a workbook or a sheet beyond the cell data
// (the original package, formatting records, column widths...).
struct FormatState {
    virtual ~FormatState() = default;
};

struct Cell {
    wb::Value value;
    std::uint32_t style = 0;  // the file format's cell format index (XF / s)
};

class Book;

class Sheet : public wb::Worksheet {
public:
    Sheet(Book* book, std::string name) : book_(book), name_(std::move(name)) {}

    // wb::Worksheet
    std::string name() const override { return name_; }
    wb::Range used_range() const override;
    wb::Range range(std::string_view address) const override;
    wb::Range range(std::string_view first, std::string_view last) const override;
    wb::Block read(const wb::Range& range) const override;
    void write(int row, int col, const wb::Block& block) override;
    void clear() override;
    void sort(const wb::SortSpec& spec) override;

    // Direct cell access for the file formats and tests (1-based).
    const Cell* cell(int row, int col) const;
    void set_cell(int row, int col, Cell cell);
    void set_value(int row, int col, wb::Value value);
    // Number of rows / columns stored (the used range ignores trailing empties).
    int stored_rows() const { return static_cast<int>(rows_.size()); }
    const std::vector<Cell>& stored_row(int row) const { return rows_[static_cast<std::size_t>(row - 1)]; }
    void rename(std::string name) { name_ = std::move(name); }
    void set_book(Book* book) { book_ = book; }

    std::shared_ptr<FormatState> format_state;  // per-sheet state of the file format

    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxCols = 16384;

private:
    void touch();
    Book* book_;
    std::string name_;
    std::vector<std::vector<Cell>> rows_;  // rows_[r-1][c-1]; rows may be shorter
};

// A workbook-level defined name.
struct Name {
    std::string name;
    std::optional<wb::Range> range;  // a reference to a cell or area of a sheet
    std::string formula;             // otherwise the formula as the file had it (A1 text)
};

enum class FileFormat { Xls, Xlsx };

class Book : public wb::Workbook {
public:
    explicit Book(std::filesystem::path path = {}, FileFormat format = FileFormat::Xlsx)
        : path_(std::move(path)), format_(format) {}

    // wb::Workbook
    std::filesystem::path path() const override { return path_; }
    wb::Worksheet& worksheet(std::string_view name) override;
    std::vector<std::string> sheet_names() const override;
    int name_count() const override { return static_cast<int>(names_.size()); }
    wb::DefinedName name_item(int index) const override;
    void delete_name(std::string_view name) override;
    void add_name(std::string_view name, std::string_view r1c1_reference) override;
    wb::Range name_range(std::string_view name) const override;
    std::size_t max_text_length() const override { return format_ == FileFormat::Xls ? 32767 : 0; }
    void save() override;
    bool refresh() override;
    bool modified() const override { return modified_; }

    // Model access for the file formats and tests.
    Sheet& add_sheet(std::string name);
    Sheet* find_sheet(std::string_view name);
    const Sheet* find_sheet(std::string_view name) const;
    std::vector<std::unique_ptr<Sheet>>& sheets() { return sheets_; }
    const std::vector<std::unique_ptr<Sheet>>& sheets() const { return sheets_; }
    // Names in listing order (case-insensitive alphabetical).
    const std::vector<Name>& names() const { return names_; }
    // Adds or replaces a name with a parsed range or a raw formula.
    void set_name(Name name);
    FileFormat format() const { return format_; }
    void set_format(FileFormat f) { format_ = f; }
    void set_path(std::filesystem::path p) { path_ = std::move(p); }
    void mark_modified() { modified_ = true; }
    void mark_saved() { modified_ = false; }

    // Saves to another path (no check against the file there, no .bak).
    void save_as(const std::filesystem::path& path, FileFormat format);
    // The bytes of the workbook in its format.
    std::string to_bytes() const;

    std::shared_ptr<FormatState> format_state;  // workbook state of the file format

    // What the engine knew of the file when it last loaded or saved it.
    struct FileStamp {
        bool known = false;
        std::uintmax_t size = 0;
        std::int64_t mtime_ns = 0;
        std::uint64_t hash = 0;
    };
    FileStamp stamp;

private:
    void reload_from_disk();
    std::filesystem::path path_;
    FileFormat format_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
    std::vector<std::unique_ptr<Sheet>> retired_;  // sheets a refresh found gone
    std::vector<Name> names_;
    bool modified_ = false;
};

// Whether a spreadsheet application would accept this defined name: letters,
// digits, "_", "." and "\", starting with a letter, "_" or "\", not a cell
// reference (A1 or R1C1 style), at most 255 characters.
bool is_valid_name(std::string_view name);
// Whether a spreadsheet application would accept this sheet name: 1 to 31
// characters, none of : \ / ? * [ ], not starting or ending with "'".
bool is_valid_sheet_name(std::string_view name);
// Parses "=Sheet!R2C1:R41C7" (or "=Sheet!R2C1", quoted sheet names too).
wb::Range parse_r1c1_reference(std::string_view ref);
// Parses "Sheet!$A$2:$G$41", "'My sheet'!A1" (leading "=" allowed).
wb::Range parse_a1_reference(std::string_view ref);
// The R1C1 text of a range: "=Sheet!R2C1:R41C7" ("=Sheet!R2C1" for one cell).
std::string r1c1_reference(const wb::Range& range);
// The A1 text of a range: "Sheet!$A$2:$G$41", quoting the sheet when needed.
std::string a1_reference(const wb::Range& range);

using ogl::collate_compare;

// 64-bit FNV-1a of bytes.
std::uint64_t hash_bytes(std::string_view bytes);

}  // namespace ogl::sheet
