#include "spreadsheet/book.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "common/collate.h"
#include "common/cp1251.h"
#include "common/lines.h"
#include "common/os_error.h"
#include "spreadsheet/engine.h"
#include "spreadsheet/xls/xls.h"
#include "spreadsheet/xlsx/xlsx.h"

namespace ogl::sheet {

std::uint64_t hash_bytes(std::string_view bytes) {
    // FNV-1a over eight bytes at a time (then the last few one by one): a
    // workbook of megabytes is hashed at every open and save.
    std::uint64_t h = 1469598103934665603ull;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        h ^= word;
        h *= 1099511628211ull;
        h ^= h >> 29;
    }
    for (; i < bytes.size(); ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// --------------------------------------------------------------- references

namespace {

bool is_name_char(unsigned char c) {
    return cp1251::is_ascii_upper(c) || cp1251::is_ascii_lower(c) || cp1251::is_digit(c) || c == '_' || c == '.' ||
           c == '\\' || c >= 192 || c == 168 || c == 184;
}

bool is_name_start(unsigned char c) {
    return cp1251::is_ascii_upper(c) || cp1251::is_ascii_lower(c) || c == '_' || c == '\\' || c >= 192 || c == 168 ||
           c == 184;
}

bool looks_like_a1(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && cp1251::is_ascii_upper(cp1251::upper(static_cast<unsigned char>(s[i])))) ++i;
    if (i == 0 || i > 3) return false;
    std::size_t j = i;
    while (j < s.size() && cp1251::is_digit(static_cast<unsigned char>(s[j]))) ++j;
    if (j == i || j != s.size()) return false;
    // Column within XFD and a row number.
    std::string letters = cp1251::upper(s.substr(0, i));
    if (letters.size() == 3 && letters > "XFD") return false;
    return true;
}

bool looks_like_r1c1(std::string_view s) {
    // R, C, RC, R1, C1, R1C1 (case-insensitive).
    std::string u = cp1251::upper(s);
    std::size_t i = 0;
    if (i < u.size() && u[i] == 'R') {
        ++i;
        while (i < u.size() && cp1251::is_digit(static_cast<unsigned char>(u[i]))) ++i;
    }
    if (i < u.size() && u[i] == 'C') {
        ++i;
        while (i < u.size() && cp1251::is_digit(static_cast<unsigned char>(u[i]))) ++i;
    }
    return i > 0 && i == u.size();
}

// Splits "Sheet!rest" (sheet possibly quoted with '' for a quote); a leading
// "=" is skipped.
std::pair<std::string, std::string_view> split_sheet(std::string_view ref) {
    if (!ref.empty() && ref[0] == '=') ref.remove_prefix(1);
    std::string sheet;
    std::size_t i = 0;
    if (!ref.empty() && ref[0] == '\'') {
        i = 1;
        while (true) {
            if (i >= ref.size()) throw SheetError("Недопустимая ссылка: " + std::string(ref));
            if (ref[i] == '\'') {
                if (i + 1 < ref.size() && ref[i + 1] == '\'') {
                    sheet.push_back('\'');
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            sheet.push_back(ref[i++]);
        }
        if (i >= ref.size() || ref[i] != '!') throw SheetError("Недопустимая ссылка: " + std::string(ref));
    } else {
        // An unquoted sheet name holds no "!": split at the first one, so that
        // a list like "S!A1,S!B2" is not taken for one reference.
        const auto bang = ref.find('!');
        if (bang == std::string_view::npos) throw SheetError("В ссылке нет имени листа: " + std::string(ref));
        sheet = std::string(ref.substr(0, bang));
        i = bang;
    }
    if (sheet.empty()) throw SheetError("В ссылке нет имени листа: " + std::string(ref));
    return {sheet, ref.substr(i + 1)};
}

std::pair<int, int> parse_r1c1_cell(std::string_view s, std::string_view whole) {
    auto fail = [&] { return SheetError("Недопустимая ссылка R1C1: " + std::string(whole)); };
    std::size_t i = 0;
    if (i >= s.size() || (s[i] != 'R' && s[i] != 'r')) throw fail();
    ++i;
    long row = 0;
    const std::size_t r0 = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        row = row * 10 + (s[i] - '0');
        if (row > Sheet::kMaxRows) throw fail();
        ++i;
    }
    if (i == r0 || i >= s.size() || (s[i] != 'C' && s[i] != 'c')) throw fail();
    ++i;
    long col = 0;
    const std::size_t c0 = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        col = col * 10 + (s[i] - '0');
        if (col > Sheet::kMaxCols) throw fail();
        ++i;
    }
    if (i == c0 || i != s.size() || row < 1 || col < 1) throw fail();
    return {static_cast<int>(row), static_cast<int>(col)};
}

bool sheet_needs_quotes(std::string_view name) {
    if (name.empty()) return true;
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!is_name_char(c)) return true;
    }
    return cp1251::is_digit(static_cast<unsigned char>(name[0])) || looks_like_a1(name) || looks_like_r1c1(name);
}

std::string quoted_sheet(std::string_view name) {
    if (!sheet_needs_quotes(name)) return std::string(name);
    std::string out = "'";
    for (char ch : name) {
        if (ch == '\'') out += "''";
        else out.push_back(ch);
    }
    out += "'";
    return out;
}

}  // namespace

bool is_valid_name(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    if (!is_name_start(static_cast<unsigned char>(name[0]))) return false;
    for (char ch : name)
        if (!is_name_char(static_cast<unsigned char>(ch))) return false;
    if (looks_like_a1(name) || looks_like_r1c1(name)) return false;
    return true;
}

wb::Range parse_r1c1_reference(std::string_view ref) {
    auto [sheet, rest] = split_sheet(ref);
    wb::Range range;
    range.sheet = sheet;
    const auto colon = rest.find(':');
    const auto a = parse_r1c1_cell(rest.substr(0, colon), ref);
    auto b = a;
    if (colon != std::string_view::npos) b = parse_r1c1_cell(rest.substr(colon + 1), ref);
    range.first_row = std::min(a.first, b.first);
    range.last_row = std::max(a.first, b.first);
    range.first_col = std::min(a.second, b.second);
    range.last_col = std::max(a.second, b.second);
    return range;
}

wb::Range parse_a1_reference(std::string_view ref) {
    auto [sheet, rest] = split_sheet(ref);
    wb::Range range;
    range.sheet = sheet;
    const auto colon = rest.find(':');
    const auto a = wb::parse_cell_address(rest.substr(0, colon));
    auto b = a;
    if (colon != std::string_view::npos) b = wb::parse_cell_address(rest.substr(colon + 1));
    range.first_row = std::min(a.first, b.first);
    range.last_row = std::max(a.first, b.first);
    range.first_col = std::min(a.second, b.second);
    range.last_col = std::max(a.second, b.second);
    return range;
}

std::string r1c1_reference(const wb::Range& r) {
    std::string out = "=" + quoted_sheet(r.sheet) + "!R" + std::to_string(r.first_row) + "C" +
                      std::to_string(r.first_col);
    if (r.first_row != r.last_row || r.first_col != r.last_col)
        out += ":R" + std::to_string(r.last_row) + "C" + std::to_string(r.last_col);
    return out;
}

std::string a1_reference(const wb::Range& r) {
    auto abs = [](int row, int col) { return "$" + wb::column_letters(col) + "$" + std::to_string(row); };
    std::string out = quoted_sheet(r.sheet) + "!" + abs(r.first_row, r.first_col);
    if (r.first_row != r.last_row || r.first_col != r.last_col) out += ":" + abs(r.last_row, r.last_col);
    return out;
}

// --------------------------------------------------------------------- book

wb::Worksheet& Book::worksheet(std::string_view name) {
    Sheet* s = find_sheet(name);
    if (!s) throw SheetError("Лист \"" + std::string(name) + "\" не найден в книге " + cp1251::path_text(path_.filename()));
    return *s;
}

namespace {
// The two names upper-cased, compared byte by byte as strings compare, without
// making the upper-cased copies: names are looked up for every issue.
int compare_upper(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = cp1251::upper(static_cast<unsigned char>(a[i]));
        const unsigned char y = cp1251::upper(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}
bool same_name(std::string_view a, std::string_view b) { return a.size() == b.size() && compare_upper(a, b) == 0; }
}  // namespace

Sheet* Book::find_sheet(std::string_view name) {
    for (auto& s : sheets_)
        if (s->name() == name) return s.get();
    // Spreadsheet applications find sheets without regard to letter case.
    for (auto& s : sheets_)
        if (same_name(s->name(), name)) return s.get();
    return nullptr;
}

const Sheet* Book::find_sheet(std::string_view name) const { return const_cast<Book*>(this)->find_sheet(name); }

std::vector<std::string> Book::sheet_names() const {
    std::vector<std::string> out;
    for (const auto& s : sheets_) out.push_back(s->name());
    return out;
}

bool is_valid_sheet_name(std::string_view name) {
    if (name.empty() || name.size() > 31) return false;
    if (name.front() == '\'' || name.back() == '\'') return false;
    for (char ch : name)
        if (std::string_view(":\\/?*[]").find(ch) != std::string_view::npos) return false;
    return true;
}

namespace {

// Whether two sheet names are one name to a spreadsheet application: letter
// case aside for names within Windows-1251, exactly otherwise.
bool same_sheet_name(const Sheet& s, const ExactText& name) {
    if (!name.exact) return !s.has_exact_name() && cp1251::upper(s.name()) == cp1251::upper(name.view);
    return s.has_exact_name() && s.utf8_name() == *name.exact;
}

}  // namespace

Sheet& Book::add_sheet(std::string name) {
    ExactText t;
    t.view = std::move(name);
    return add_sheet(std::move(t));
}

Sheet& Book::add_sheet_utf8(std::string_view utf8) { return add_sheet(ExactText::from_utf8(utf8)); }

Sheet& Book::add_sheet(ExactText name) {
    for (const auto& s : sheets_)
        if (same_sheet_name(*s, name)) throw SheetError("Лист \"" + name.view + "\" уже есть в книге");
    sheets_.push_back(std::make_unique<Sheet>(this, std::move(name)));
    modified_ = true;
    return *sheets_.back();
}

wb::DefinedName Book::name_item(int index) const {
    if (index < 1 || index > name_count()) throw SheetError("Нет имени номер " + std::to_string(index));
    const Name& n = names_[static_cast<std::size_t>(index - 1)];
    return wb::DefinedName{n.name, n.range ? r1c1_reference(*n.range) : "=" + n.formula};
}


// The names are kept in case-insensitive alphabetical order, one of each
// spelling: a name is found by halving.
std::vector<Name>::const_iterator Book::find_name(std::string_view name) const {
    auto it = std::lower_bound(names_.begin(), names_.end(), name,
                               [](const Name& n, std::string_view key) { return compare_upper(n.name, key) < 0; });
    return it != names_.end() && same_name(it->name, name) ? it : names_.end();
}

void Book::delete_name(std::string_view name) {
    auto it = find_name(name);
    if (it == names_.end()) throw SheetError("имя \"" + std::string(name) + "\" не определено");
    names_.erase(it);
    modified_ = true;
}

void Book::set_name(Name name) {
    // Names are listed in case-insensitive alphabetical order; a name of the
    // same spelling is replaced in its place.
    auto pos = std::lower_bound(names_.begin(), names_.end(), name.name,
                                [](const Name& n, std::string_view key) { return compare_upper(n.name, key) < 0; });
    if (pos != names_.end() && same_name(pos->name, name.name))
        *pos = std::move(name);
    else
        names_.insert(pos, std::move(name));
    modified_ = true;
}

void Book::add_name(std::string_view name, std::string_view r1c1_reference_text) {
    if (!is_valid_name(name)) throw SheetError("недопустимое имя: \"" + std::string(name) + "\"");
    wb::Range range = parse_r1c1_reference(r1c1_reference_text);
    const Sheet* sheet = find_sheet(range.sheet);
    if (!sheet) throw SheetError("Лист \"" + range.sheet + "\" не найден");
    range.sheet = sheet->name();  // the sheet's own spelling
    set_name(Name{std::string(name), range, {}});
}

wb::Range Book::name_range(std::string_view name) const {
    if (auto it = find_name(name); it != names_.end()) {
        if (!it->range) throw SheetError("имя \"" + std::string(name) + "\" не ссылается на диапазон");
        return *it->range;
    }
    throw SheetError("имя \"" + std::string(name) + "\" не определено");
}

// ----------------------------------------------------------------- file i/o

namespace {

Book::FileStamp stamp_of(const std::filesystem::path& path, std::uint64_t hash) {
    Book::FileStamp st;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return st;
    const auto mtime = std::filesystem::last_write_time(path, ec);
    if (ec) return st;
    st.known = true;
    st.size = size;
    st.mtime_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(mtime.time_since_epoch()).count();
    st.hash = hash;
    return st;
}

// Whether the file on disk is no longer what the engine last loaded or saved.
bool changed_on_disk(const std::filesystem::path& path, const Book::FileStamp& st) {
    if (!st.known) return false;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    const auto now = stamp_of(path, 0);
    if (now.known && now.size == st.size && now.mtime_ns == st.mtime_ns) return false;
    try {
        return hash_bytes(read_file(path)) != st.hash;
    } catch (const std::exception&) {
        return true;
    }
}

}  // namespace

std::string Book::to_bytes() const {
    return format_ == FileFormat::Xls ? xls::save(*this) : xlsx::save(*this);
}

void Book::save_as(const std::filesystem::path& path, FileFormat format) {
    format_ = format;
    const std::string bytes = to_bytes();
    try {
        write_file_atomic(path, bytes, Sync::Yes);
    } catch (const FileWriteError& e) {
        throw SheetError(e.what());
    }
    path_ = path;
    stamp = stamp_of(path, hash_bytes(bytes));
    modified_ = false;
}

void Book::save() {
    if (path_.empty()) throw SheetError("У книги нет имени файла: сохранить её некуда");
    std::error_code exists_ec;
    // A file another program deleted holds no changes to protect: write it anew.
    const bool exists = std::filesystem::exists(path_, exists_ec);
    auto refuse_if_changed = [&] {
        if (exists && changed_on_disk(path_, stamp))
            throw SheetError("Файл " + cp1251::path_text(path_) +
                             " изменён другой программой после открытия; книга не сохранена, обе версии целы");
    };
    refuse_if_changed();
    if (exists && ::access(path_.c_str(), W_OK) != 0) {
        const int err = errno;
        throw SheetError("Файл " + cp1251::path_text(path_) + " защищён от записи (" + os_error_text(err) +
                         "); книга не сохранена");
    }
    const std::string bytes = to_bytes();
    try {
        // The new file and the copy of the old one are both written aside
        // before either replaces anything; the check against another
        // program's save is made again at the last moment.
        write_file_atomic(path_, bytes, Sync::Yes, KeepPrevious{path_.string() + ".bak", refuse_if_changed});
    } catch (const FileWriteError& e) {
        throw SheetError(e.what());
    }
    stamp = stamp_of(path_, hash_bytes(bytes));
    modified_ = false;
}

bool Book::refresh() {
    if (modified_ || path_.empty() || !changed_on_disk(path_, stamp)) return false;
    reload_from_disk();
    return true;
}

void Book::reload_from_disk() {
    std::unique_ptr<Book> fresh = open_book(path_);
    // The stages hold references to worksheets: a sheet that is still there
    // keeps its object and takes the new content; sheets keep a pointer to
    // their book, so moved ones are re-pointed.
    std::vector<std::unique_ptr<Sheet>> old = std::move(sheets_);
    sheets_.clear();
    for (auto& s : fresh->sheets_) {
        std::unique_ptr<Sheet> target;
        for (auto& o : old)
            if (o && o->utf8_name() == s->utf8_name()) target = std::move(o);
        if (!target) target = std::make_unique<Sheet>(this, s->name());
        *target = std::move(*s);
        target->set_book(this);
        sheets_.push_back(std::move(target));
    }
    // Sheets gone from the file stay alive (unlisted) so no reference dangles.
    for (auto& o : old)
        if (o) retired_.push_back(std::move(o));
    names_ = std::move(fresh->names_);
    format_ = fresh->format_;
    format_state = std::move(fresh->format_state);
    stamp = fresh->stamp;
    modified_ = false;
}

// ------------------------------------------------------------------- engine

namespace {

// Whether the bytes start with the BOF record of Excel 2.0, 3.0 or 4.0 (a
// bare record stream, before the compound files of Excel 5.0).
bool old_excel_file(const std::string& bytes) {
    if (bytes.size() < 4) return false;
    const unsigned type = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8;
    return type == 0x0009 || type == 0x0209 || type == 0x0409;
}

}  // namespace

std::unique_ptr<Book> load_book(const std::filesystem::path& path, std::string bytes) {
    auto book = std::make_unique<Book>(path);
    if (xls::looks_like(bytes)) {
        book->set_format(FileFormat::Xls);
        xls::load(*book, std::move(bytes));
    } else if (xlsx::looks_like(bytes)) {
        book->set_format(FileFormat::Xlsx);
        xlsx::load(*book, std::move(bytes));
    } else if (old_excel_file(bytes)) {
        throw SheetError("Файл " + cp1251::path_text(path) +
                         " - книга Excel 2.0-4.0: такие книги не читаются, сохраните её в формате Excel 97-2003 (.xls)");
    } else {
        throw SheetError("Файл " + cp1251::path_text(path) + " не является книгой Excel (.xls или .xlsx)");
    }
    book->mark_saved();
    return book;
}

std::unique_ptr<Book> open_book(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw SheetError("Файл не найден: " + cp1251::path_text(path));
    std::string bytes;
    try {
        bytes = read_file(path);
    } catch (const FileReadError& e) {
        throw SheetError(e.what());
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
