// The workbook model: its sheets in order, found by name as the applications
// find them, and its defined names in listing order.
#include "spreadsheet/book.h"

#include <algorithm>
#include <memory>

#include "common/collate.h"
#include "common/cp1251.h"
#include "spreadsheet/xls/limits.h"

namespace ogl::sheet {

std::size_t Book::max_text_length() const { return format_ == FileFormat::Xls ? xls::kMaxTextLength : 0; }

wb::Worksheet& Book::worksheet(std::string_view name) {
    Sheet* s = find_sheet(name);
    if (!s)
        throw SheetError("Лист \"" + std::string(name) + "\" не найден в книге " + cp1251::path_text(path_.filename()));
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

}  // namespace ogl::sheet
