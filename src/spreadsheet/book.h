// The embedded spreadsheet engine's workbook model: ordered sheets of cells,
// each with its own type (empty, number, text, boolean, error, ISO date) and
// the style index of its file format, workbook-level defined names, and
// whatever a file format keeps to write the file back as it was (FormatState).
//
// Texts are lossless. A cell keeps the value the stages see (wb::Value, in
// Windows-1251) and, only where that view is not the cell's exact content,
// the exact UTF-8 text beside it; sheet names likewise. Most texts of the
// contents workbook fit the code page, so the usual cell costs nothing more
// and reading a block converts nothing.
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

// What a cell is: the stages see booleans as the numbers 1 and 0, errors as
// their texts ("#N/A"), ISO dates as their texts.
enum class CellType : std::uint8_t { Empty, Number, Text, Boolean, Error, Date };

struct Cell {
    // What the cell is beyond what `value` shows.
    enum class Kind : std::uint8_t {
        Plain,    // the type follows the value: empty, number or text
        Boolean,  // value is the number 1 or 0
        Error,    // value is the error's text; error_code its BIFF code
        Text,     // a text the value shows as empty (a formula's "" or "  " result)
        IsoDate,  // an .xlsx date cell (t="d"); value is its ISO text
    };

    Cell() = default;
    Cell(wb::Value v, std::uint32_t s = 0) : value(std::move(v)), style(s) {}

    wb::Value value;          // what the stages see
    std::uint32_t style = 0;  // the file format's cell format index (XF / s)
    Kind kind = Kind::Plain;
    // The BIFF code of an error; for a number no application shows (an
    // infinity or NaN a file held, which the stages see as #NUM!) one of
    // kPlusInfinity, kMinusInfinity, kNaN, so that the file gets it back.
    std::uint8_t error_code = 0;
    static constexpr std::uint8_t kPlusInfinity = 0xF0;
    static constexpr std::uint8_t kMinusInfinity = 0xF1;
    static constexpr std::uint8_t kNaN = 0xF2;
    // The number of such a cell.
    std::optional<double> not_finite() const;
    // The exact text, UTF-8, when the value does not show it exactly
    // (characters outside Windows-1251, or a Kind::Text); shared between
    // cells of one shared string.
    std::shared_ptr<const std::string> exact;

    CellType type() const;
    // Whether a file must write the cell's content (a value, or a text shown as empty).
    bool holds_value() const { return !value.is_empty() || kind != Kind::Plain; }
    // The text a file writes, UTF-8 (texts, errors and ISO dates).
    std::string utf8_text() const;
    std::u16string utf16_text() const;

    // Cells as the file formats read them.
    static Cell number(double n, std::uint32_t style = 0);
    static Cell boolean(bool b, std::uint32_t style = 0);
    static Cell error(std::uint8_t biff_code, std::uint32_t style = 0);
    // A text given as UTF-8 (shared: its exact form is shared too).
    static Cell text(std::string_view utf8, std::uint32_t style = 0);
    static Cell text(std::u16string_view utf16, std::uint32_t style = 0);
    static Cell iso_date(std::string_view utf8, std::uint32_t style = 0);
};

// A text as the model keeps it: the stages' Windows-1251 view and, when that
// view loses characters, the exact UTF-8 spelling (shared by every cell of a
// shared string).
struct ExactText {
    std::string view;
    std::shared_ptr<const std::string> exact;

    static ExactText from_utf8(std::string_view utf8);
    static ExactText from_utf16(std::u16string_view utf16);
    std::string utf8() const;
    // A cell showing the text; the cells of one text share its characters.
    Cell cell(std::uint32_t style = 0) const;

private:
    mutable wb::Value shared_;  // the view as a value, made by the first cell()
};

// UTF-8 to UTF-16 (a malformed sequence becomes U+FFFD).
std::u16string to_utf16(std::string_view utf8);

// Error codes of BIFF and their texts ("#N/A" for an unknown code).
std::string error_text(std::uint8_t code);
// The code of an error text; false when the text is no error value.
bool error_code(std::string_view text, std::uint8_t& code);

class Book;

class Sheet : public wb::Worksheet {
public:
    Sheet(Book* book, std::string name) : book_(book), name_(std::move(name)) {}
    Sheet(Book* book, ExactText name) : book_(book), name_(std::move(name.view)), exact_name_(std::move(name.exact)) {}

    // wb::Worksheet
    std::string name() const override { return name_; }
    wb::Range used_range() const override;
    wb::Range range(std::string_view address) const override;
    wb::Range range(std::string_view first, std::string_view last) const override;
    wb::Block read(const wb::Range& range) const override;
    void write(int row, int col, const wb::Block& block) override;
    void clear() override;
    void sort(const wb::SortSpec& spec) override;
    std::vector<std::pair<int, int>> lossy_texts(const wb::Range& range) const override;

    // Direct cell access for the file formats and tests (1-based).
    const Cell* cell(int row, int col) const;
    void set_cell(int row, int col, Cell&& cell) {
        // The readers' usual case, the next cell of the last row with room
        // for it: stored in place.
        if (row >= 1 && row == static_cast<int>(rows_.size()) && row <= kMaxRows && col <= kMaxCols &&
            (cell.holds_value() || cell.style != 0)) {
            auto& r = rows_.back();
            if (static_cast<std::size_t>(col) == r.size() + 1 && r.size() < r.capacity()) {
                changed();
                r.push_back(std::move(cell));
                return;
            }
        }
        store_cell(row, col, std::move(cell));
    }
    void set_value(int row, int col, wb::Value value);
    // Number of rows / columns stored (the used range ignores trailing empties).
    int stored_rows() const { return static_cast<int>(rows_.size()); }
    const std::vector<Cell>& stored_row(int row) const { return rows_[static_cast<std::size_t>(row - 1)]; }
    // The sheet's own name, UTF-8.
    std::string utf8_name() const;
    // Whether the name holds characters outside Windows-1251 (name() shows them as "?").
    bool has_exact_name() const { return exact_name_ != nullptr; }
    void rename(std::string name) {
        name_ = std::move(name);
        exact_name_.reset();
    }
    void set_book(Book* book) { book_ = book; }

    std::shared_ptr<FormatState> format_state;  // per-sheet state of the file format

    // The model holds the largest sheet of any format; a format with a
    // smaller one refuses the cells beyond it on saving.
    static constexpr int kMaxRows = wb::kMaxRows;
    static constexpr int kMaxCols = wb::kMaxCols;

private:
    void touch();
    // A change to the cells: the order a sort left no longer holds.
    void changed() { sorted_by_.reset(); }
    void store_cell(int row, int col, Cell&& c);
    Book* book_;
    std::string name_;                               // the stages' Windows-1251 view
    std::shared_ptr<const std::string> exact_name_;  // UTF-8, when the view lost characters
    std::vector<std::vector<Cell>> rows_;            // rows_[r-1][c-1]; rows may be shorter
    // The keys of the last sort when no cell changed since: sorting again by
    // them would move nothing (the sort is stable), so it is skipped.
    std::optional<wb::SortSpec> sorted_by_;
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
    std::size_t max_text_length() const override;
    void save() final { save_with({}); }
    void save_with(const std::function<void()>& before_replace) override;
    bool refresh() override;
    bool modified() const override { return modified_; }

    // Model access for the file formats and tests.
    Sheet& add_sheet(std::string name);
    // A sheet by its own (UTF-8) name, as the files name them: two names
    // that look alike in Windows-1251 stay two sheets.
    Sheet& add_sheet_utf8(std::string_view utf8);
    Sheet& add_sheet(ExactText name);
    // By the Windows-1251 name (the first sheet of that spelling); letter case ignored.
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
    std::vector<Name>::const_iterator find_name(std::string_view name) const;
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

// A 64-bit hash of bytes (FNV-1a over eight bytes a step, mixed; the last
// few bytes one by one): the file stamps and the engine's tables of texts.
std::uint64_t hash_bytes(std::string_view bytes);
// The same for the engine's tables of texts: cheaper than the library's hash
// of a string, eight bytes a step.
struct TextHash {
    std::size_t operator()(std::string_view text) const { return static_cast<std::size_t>(hash_bytes(text)); }
};

}  // namespace ogl::sheet
