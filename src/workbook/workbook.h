// The spreadsheet interface the stages code against: connect, show, open,
// close, save, worksheet by name, used range and ranges, block read and
// write, clear, sort with three keys, and the workbook's defined names.
//
// Nothing here knows a file format; the embedded engine (spreadsheet/)
// implements it. Every operation may throw SheetError with a clear message;
// the stages translate it into their own message where they say so.
//
// Texts are Windows-1251 bytes. Rows and columns count from 1.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ogl::wb {

class SheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One cell's value: empty, a text or a number. A text is shared between the
// copies of a value (a reference count, never changed in place): reading a
// block, writing it back and keeping it in a cell copy no characters.
class Value {
public:
    enum class Kind : std::uint8_t { Empty, Text, Number };

    Value() = default;
    Value(const Value& o) : kind_(o.kind_) {
        if (kind_ == Kind::Text) {
            payload_.text = o.payload_.text;
            payload_.text->refs.fetch_add(1, std::memory_order_relaxed);
        } else {
            payload_.number = o.payload_.number;
        }
    }
    Value(Value&& o) noexcept : kind_(o.kind_) {
        if (kind_ == Kind::Text)
            payload_.text = o.payload_.text;
        else
            payload_.number = o.payload_.number;
        o.kind_ = Kind::Empty;
        o.payload_.number = 0;
    }
    Value& operator=(const Value& o) {
        // The count goes up before the old text lets go: assigning a value
        // to itself keeps its text.
        if (o.kind_ == Kind::Text) o.payload_.text->refs.fetch_add(1, std::memory_order_relaxed);
        release();
        kind_ = o.kind_;
        payload_ = o.payload_;
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            release();
            kind_ = o.kind_;
            payload_ = o.payload_;
            o.kind_ = Kind::Empty;
            o.payload_.number = 0;
        }
        return *this;
    }
    ~Value() { release(); }

    static Value text(std::string t) {
        Value v;
        v.payload_.text = new Shared(std::move(t));
        v.kind_ = Kind::Text;
        return v;
    }
    static Value number(double n) {
        Value v;
        v.kind_ = Kind::Number;
        v.payload_.number = n;
        return v;
    }

    Kind kind() const { return kind_; }
    bool is_empty() const { return kind_ == Kind::Empty; }
    bool is_text() const { return kind_ == Kind::Text; }
    bool is_number() const { return kind_ == Kind::Number; }
    // The text; "" for a number or an empty value.
    const std::string& text_value() const { return kind_ == Kind::Text ? payload_.text->text : empty_text(); }
    // The number; 0 for a text or an empty value.
    double number_value() const { return kind_ == Kind::Number ? payload_.number : 0; }

    // The value as text: a text unchanged, a whole number in plain decimal
    // ("12", "1995"), another number in its shortest exact decimal form with
    // ".", empty as "".
    std::string as_text() const;

    friend bool operator==(const Value& a, const Value& b) {
        if (a.kind_ != b.kind_) return false;
        switch (a.kind_) {
            case Kind::Text:
                return a.payload_.text == b.payload_.text || a.payload_.text->text == b.payload_.text->text;
            case Kind::Number: return a.payload_.number == b.payload_.number;
            case Kind::Empty: break;
        }
        return true;
    }

private:
    struct Shared {
        explicit Shared(std::string t) : text(std::move(t)) {}
        std::atomic<std::uint32_t> refs{1};
        const std::string text;
    };
    static const std::string& empty_text();
    void release() noexcept {
        if (kind_ == Kind::Text && payload_.text->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete payload_.text;
    }

    Kind kind_ = Kind::Empty;
    union Payload {
        double number;
        Shared* text;
    };
    Payload payload_{0.0};
};

// Shortest exact decimal form of a number ("12", "0.1", "-3.5", "1e+20").
std::string number_to_text(double n);

// A rectangular block of values, rows and columns from 1.
class Block {
public:
    Block() = default;
    Block(int rows, int cols) : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows) * cols) {}

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // No rows, or the one empty cell that the used range of an empty sheet is.
    bool blank() const { return rows_ == 0 || (rows_ == 1 && cols_ == 1 && cells_[0].is_empty()); }
    Value& at(int r, int c) { return cells_[index(r, c)]; }
    const Value& at(int r, int c) const { return cells_[index(r, c)]; }
    // The cell as text (Value::as_text); "" outside the block.
    std::string text(int r, int c) const {
        if (r < 1 || c < 1 || r > rows_ || c > cols_) return {};
        return at(r, c).as_text();
    }
    void set_text(int r, int c, std::string t) { at(r, c) = Value::text(std::move(t)); }
    void set_number(int r, int c, double n) { at(r, c) = Value::number(n); }

private:
    std::size_t index(int r, int c) const {
        if (r < 1 || c < 1 || r > rows_ || c > cols_) throw SheetError("Ячейка за пределами блока");
        return static_cast<std::size_t>(r - 1) * cols_ + (c - 1);
    }
    int rows_ = 0;
    int cols_ = 0;
    std::vector<Value> cells_;
};

// The largest sheet a workbook file holds (the grid of .xlsx; an .xls sheet
// is smaller, as the engine's xls/limits.h says): cell addresses beyond it
// are no addresses.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxCols = 16384;

// A range of one worksheet.
struct Range {
    std::string sheet;
    int first_row = 1;
    int first_col = 1;
    int last_row = 1;
    int last_col = 1;

    int row_count() const { return last_row - first_row + 1; }
    int col_count() const { return last_col - first_col + 1; }
};

// "A1" -> (1, 1); "$G$41" -> (41, 7). Throws SheetError on a bad address.
std::pair<int, int> parse_cell_address(std::string_view address);
// (41, 7) -> "G41".
std::string cell_address(int row, int col);
// Column number -> letters: 1 -> "A", 27 -> "AA".
std::string column_letters(int col);

// One key of a sort: a column (1-based).
struct SortSpec {
    int key1 = 0;  // column of the first key; 0 = none
    int key2 = 0;
    int key3 = 0;
    bool header = false;  // row 1 stays in place
};

class Worksheet {
public:
    virtual ~Worksheet() = default;
    virtual std::string name() const = 0;
    // From A1 to the last row and column holding a value; a sheet with no
    // value is the single cell A1.
    virtual Range used_range() const = 0;
    // A range by one address ("D1") or two corners ("A2", "G41").
    virtual Range range(std::string_view address) const = 0;
    virtual Range range(std::string_view first, std::string_view last) const = 0;
    // The values of a range, as a block from (1, 1).
    virtual Block read(const Range& range) const = 0;
    // Convenience: the used range read as one block.
    Block read_used() const { return read(used_range()); }
    // Writes a block with its top-left at (row, col). Texts stay texts,
    // numbers stay numbers; an empty value empties the cell.
    virtual void write(int row, int col, const Block& block) = 0;
    // Empties every cell (values and formats).
    virtual void clear() = 0;
    // Sorts the rows (all columns moving together), ascending on up to three keys.
    virtual void sort(const SortSpec& spec) = 0;
    // The cells of a range whose texts hold characters Windows-1251 lacks
    // (read() shows each of them as "?"): (row, column) in the block read()
    // gives, row by row.
    virtual std::vector<std::pair<int, int>> lossy_texts(const Range& range) const {
        (void)range;
        return {};
    }
};

// A workbook-level defined name.
struct DefinedName {
    std::string name;
    // The reference as an R1C1 formula, "=Содержание!R2C1:R41C7".
    std::string reference;
};

class Workbook {
public:
    virtual ~Workbook() = default;
    virtual std::filesystem::path path() const = 0;
    // The worksheet of that name; throws SheetError when there is none.
    virtual Worksheet& worksheet(std::string_view name) = 0;
    virtual std::vector<std::string> sheet_names() const = 0;

    // Defined names, listed in case-insensitive alphabetical order.
    virtual int name_count() const = 0;
    virtual DefinedName name_item(int index) const = 0;  // 1-based
    virtual void delete_name(std::string_view name) = 0;
    // Adds (or replaces) a name; reference in R1C1 form ("=Лист!R2C1:R41C7").
    // Throws SheetError for a name a spreadsheet would refuse.
    virtual void add_name(std::string_view name, std::string_view r1c1_reference) = 0;
    // The range a defined name refers to; throws SheetError when unknown.
    virtual Range name_range(std::string_view name) const = 0;

    // The most characters a text cell holds in the workbook's file format
    // (32767 for .xls); 0 when the format sets no limit the engine enforces.
    virtual std::size_t max_text_length() const { return 0; }

    // Saves in place, in the file's own format.
    virtual void save() = 0;
    // Saves as save() does; `before_replace` runs once the new version is
    // written beside the file, before it replaces the file (it may throw to
    // stop the save). A save that finds the file holding what it would write
    // leaves it as it is, and does not run `before_replace`.
    virtual void save_with(const std::function<void()>& before_replace) {
        if (before_replace) before_replace();
        save();
    }
    // Re-reads the file when it changed on disk and the copy in memory has no
    // unsaved changes; returns true when it re-read.
    virtual bool refresh() = 0;
    virtual bool modified() const = 0;
};

// The spreadsheet connection: opens workbooks.
class Application {
public:
    virtual ~Application() = default;
    // Opens a workbook; throws SheetError when it cannot.
    virtual std::shared_ptr<Workbook> open(const std::filesystem::path& path) = 0;
    // Closes a workbook without saving.
    virtual void close(const std::shared_ptr<Workbook>& book) = 0;
};

}  // namespace ogl::wb
