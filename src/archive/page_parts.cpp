#include "archive/page_parts.h"

#include <cmath>
#include <limits>

#include "common/cp1251.h"
#include "common/format.h"
#include "common/integers.h"
#include "issue/load_volume.h"
#include "issue/volume_page.h"
#include "workbook/layout.h"

namespace ogl::archive {

bool try_to_int(std::string_view text, int& value) {
    // A number typed into a cell may have spaces before it.
    const auto n = parse_int(text, IntegerRules{.sign = true, .leading_spaces = true, .max_digits = 0});
    if (n) value = *n;
    return n.has_value();
}

int to_int(std::string_view text) {
    int value = 0;
    if (!try_to_int(text, value)) throw DataError("не целое число: \"" + std::string(text) + "\"");
    return value;
}

std::vector<TMyContent> load_contents_sheet(Ui& ui, wb::Worksheet& contents) {
    std::vector<TMyContent> rows;
    on_sheet("Содержание", [&] {
        const wb::Block b = load_sheet(ui, contents, "Загрузка листа \"Содержание\"...");
        rows = load_contents(b);
        for (int r = 1; r <= b.rows(); ++r) ui.progress_step(Ui::Bar::Local);
    });
    return rows;
}

const std::vector<TMyContent>& contents_rows(Session& session, wb::Worksheet& contents, IssueVolumes* shared,
                                             std::vector<TMyContent>& own) {
    if (!shared) {
        own = load_contents_sheet(*session.ui, contents);
        return own;
    }
    Ui& ui = *session.ui;
    const std::vector<TMyContent>& rows = shared->contents(session);
    const int count = static_cast<int>(rows.size()) - 1;
    ui.progress_setup(Ui::Bar::Local, 0, count);
    ui.set_status("Загрузка листа \"Содержание\"...");
    for (int r = 1; r <= count; ++r) ui.progress_step(Ui::Bar::Local);
    return rows;
}

void write_sheet_page(Session& session, const char* file, std::initializer_list<const char*> sheet_names,
                      const std::function<LineList(const std::vector<wb::Worksheet*>&)>& build) {
    if (!session.content_book) return;
    constexpr const char* kReadFailure = "Не могу прочитать данные в массив!";
    const auto path = session.file(file);
    std::vector<wb::Worksheet*> sheets;
    try {
        for (const char* name : sheet_names) sheets.push_back(&session.content_book->worksheet(name));
    } catch (const std::exception& e) {
        throw StageError(kReadFailure, e.what());
    }
    write_file_atomic(path, {});
    LineList page;
    try {
        page = build(sheets);
    } catch (const std::exception& e) {
        throw StageError(kReadFailure, e.what());
    }
    page.save(path);
}

LineList join_parts(std::initializer_list<LineList*> parts) {
    LineList all;
    std::size_t size = 0;
    for (const LineList* part : parts) size += part->size();
    auto& lines = all.lines();
    lines.reserve(size);
    for (LineList* part : parts)
        for (auto& l : part->lines()) lines.push_back(std::move(l));
    return all;
}

wb::Block load_sheet(Ui& ui, wb::Worksheet& sheet, const char* status) {
    wb::Block block = sheet.read_used();
    // An empty sheet still has a used range of its one empty cell A1: it
    // holds no rows.
    if (block.blank()) block = wb::Block();
    ui.progress_setup(Ui::Bar::Local, 0, block.rows());
    ui.set_status(status);
    return block;
}

int int_cell(const wb::Block& block, int row, int col) {
    if (row < 1 || row > block.rows() || col > block.cols()) return 0;
    const wb::Value& v = block.at(row, col);
    if (v.is_empty()) return 0;
    if (v.is_number()) {
        const double d = v.number_value();
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > std::numeric_limits<int>::max())
            throw DataError(Format("строка %d, столбец %d: не целое число (%s)", {row, col, v.as_text()}));
        return static_cast<int>(d);
    }
    int value = 0;
    if (!try_to_int(v.text_value(), value))
        throw DataError(Format("строка %d, столбец %d: не целое число (\"%s\")", {row, col, v.text_value()}));
    return value;
}

void check_row(long long index, std::size_t count, const char* what) {
    if (index < 1 || static_cast<std::size_t>(index) > count)
        throw DataError(Format("строка %s вне листа %s", {std::to_string(index), what}));
}

std::vector<TMyContent> load_contents(const wb::Block& block) {
    std::vector<TMyContent> rows(static_cast<std::size_t>(block.rows()) + 1);
    for (int r = 1; r <= block.rows(); ++r) rows[static_cast<std::size_t>(r)] = content_row(block, r);
    return rows;
}

std::string article_line(const TMyContent& row, layout::IssueFiles files) {
    const bool twin = row.year == layout::kDoubleIssueYear && row.number == layout::kDoubleIssueNumber;
    // <li><a href="year/key.djvu#page">year №label — [rubric] (author) — title </a>
    std::string line;
    line.reserve(96 + 2 * row.year.size() + 2 * row.number.size() + row.page.size() + row.rubric.size() +
                 row.author.size() + row.title.size());
    line += "<li><a href=\"";
    line += row.year;
    line += '/';
    append_issue_file_key(line, row.year, row.number);
    line += layout::issue_page_link(files);
    line += row.page;
    line += "\">";
    line += row.year;
    line += " №";
    line += twin ? std::string_view(layout::kDoubleIssueLabel) : std::string_view(row.number);
    line += " — ";
    append_article_parts(line, row);
    line += "</a>";
    return line;
}

std::string folder_text(const Session& session) {
    std::string text = cp1251::path_text(session.app_folder);
    if (text.empty() || (text.back() != '/' && text.back() != '\\')) text += '/';
    return text;
}

std::filesystem::path native_path(std::string_view cp1251_text) {
    return std::filesystem::path(cp1251::to_utf8(cp1251_text));
}

}  // namespace ogl::archive
