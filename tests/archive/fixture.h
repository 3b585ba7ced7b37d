// Small in-memory workbooks and a scratch folder for the archive page tests.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/lines.h"
#include "session/session.h"
#include "spreadsheet/book.h"
#include "temp_folder.h"

namespace ogl::test {

// One cell of a fixture row: a text, a number, or empty ({}).
struct V {
    V() = default;
    V(const char* t) : value(wb::Value::text(t)) {}
    V(std::string t) : value(wb::Value::text(std::move(t))) {}
    V(int n) : value(wb::Value::number(n)) {}
    wb::Value value;
};
using Rows = std::vector<std::vector<V>>;

// Fills a new sheet from row 1.
inline sheet::Sheet& add_rows(sheet::Book& book, const std::string& name, const Rows& rows) {
    sheet::Sheet& s = book.add_sheet(name);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].value.is_empty())
                s.set_value(static_cast<int>(r + 1), static_cast<int>(c + 1), rows[r][c].value);
    return s;
}

// Lines joined as a file: every line followed by CR LF.
inline std::string crlf(const std::vector<std::string>& lines) {
    LineList l;
    for (const auto& s : lines) l.add(s);
    return l.text();
}

// A Ui that remembers what a stage told it.
class RecordingUi : public NullUi {
public:
    void set_status(const std::string& text) override { statuses.push_back(text); }
    void bar_setup(Bar bar, int minimum, int maximum) override {
        if (bar == Bar::Global) {
            global_max = maximum;
            global_pos = minimum;
        }
    }
    void bar_step(Bar bar) override {
        if (bar == Bar::Global) ++global_pos;
    }
    void bar_set(Bar bar, int position) override {
        if (bar == Bar::Global) global_pos = position;
    }
    void warn(const std::string& caption, const std::string& text) override {
        warnings.push_back(caption + "|" + text);
    }
    void show_page(const std::filesystem::path& file) override { shown.push_back(file); }

    std::vector<std::string> statuses;
    std::vector<std::string> warnings;
    std::vector<std::filesystem::path> shown;
    int global_max = 0;
    int global_pos = 0;
};

}  // namespace ogl::test

namespace ogl::test {

// A small contents workbook as the index build leaves it: two issues (the
// double issue 5-6 of 1992 and 4 of 2003), every sheet the archive build
// reads, and the issue range names.
inline std::shared_ptr<sheet::Book> small_archive() {
    auto book = std::make_shared<sheet::Book>();
    add_rows(*book, "Содержание",
             {
                 {"Рубрика", "Автор", "Название", "Стр", "Связь", "Номер", "Год"},
                 {"Наука | Физика", "А. ИВАНОВ", "Свет", "5", {}, "05", "1992"},
                 {"Юмор", "Б. ПЕТРОВ", "Смех", "9", {}, "05", "1992"},
                 {"Наука", "А. ИВАНОВ", "Тьма", "3", {}, "04", "2003"},
             });
    add_rows(*book, "Авторы", {{"А. ИВАНОВ", 2}, {"А. ИВАНОВ", 4}, {"Б. ПЕТРОВ", 3}});
    add_rows(*book, "Авторы (свод)", {{"А. ИВАНОВ", 1, 2, "ИВА", "ИВАНОВ"}, {"Б. ПЕТРОВ", 3, 1, "ПЕТ", "ПЕТРОВ"}});
    add_rows(*book, "Триплеты", {{"ИВА", 1, 1, "И"}, {"ПЕТ", 2, 1, "П"}});
    add_rows(*book, "Рубрики", {{"Наука", 2, {}}, {"Наука", 4, {}}, {"Физика", 2, "Наука"}, {"Юмор", 3, {}}});
    add_rows(*book, "Рубрики (свод)", {{"Наука", 1, 2, 0, 1}, {"Физика", 3, 1, 1, 1}, {"Юмор", 4, 1, 0, 2}});
    add_rows(*book, "Типы рубрик", {{"Физика", "таблица"}});
    add_rows(*book, "Синонимы", {{"Шутки", "Юмор"}});
    add_rows(*book, "Сборные рубрики", {{"Юмор"}});
    add_rows(*book, "Группы рубрик", {{"Естествознание", "Досуг"}, {"Наука", "Юмор"}, {"Физика", {}}});
    book->add_name("vol_1992_05", "=Содержание!R2C1:R3C7");
    book->add_name("vol_2003_04", "=Содержание!R4C1:R4C7");
    return book;
}

}  // namespace ogl::test

namespace ogl::test {

// Every "#..." link of a page and whether its anchor is in the same page.
inline std::map<std::string, bool> internal_links(const std::string& page) {
    std::set<std::string> anchors;
    static const std::regex name_re("<a [^>]*name=\"([^\"]+)\"", std::regex::icase);
    for (std::sregex_iterator it(page.begin(), page.end(), name_re), end; it != end; ++it) anchors.insert((*it)[1]);
    std::map<std::string, bool> links;
    static const std::regex href_re("href=\"#([^\"]*)\"", std::regex::icase);
    for (std::sregex_iterator it(page.begin(), page.end(), href_re), end; it != end; ++it)
        links[(*it)[1]] = anchors.count((*it)[1]) > 0;
    return links;
}

}  // namespace ogl::test
