// Workbooks in memory for the collection's tests: a contents workbook with its
// ten sheets that counts its saves and can be told to fail, issue workbooks
// built from rows, an application that opens them by path, and a Ui that
// records what the stage showed and asked.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "session/session.h"
#include "spreadsheet/book.h"
#include "workbook/layout.h"

namespace ogl::test {

// A worksheet that forwards to a real one, failing on request.
class HookedSheet : public wb::Worksheet {
public:
    HookedSheet(wb::Worksheet& real, const bool& fail_sort, const bool& fail_write)
        : real_(real), fail_sort_(fail_sort), fail_write_(fail_write) {}
    std::string name() const override { return real_.name(); }
    wb::Range used_range() const override { return real_.used_range(); }
    wb::Range range(std::string_view a) const override { return real_.range(a); }
    wb::Range range(std::string_view a, std::string_view b) const override { return real_.range(a, b); }
    wb::Block read(const wb::Range& r) const override { return real_.read(r); }
    std::vector<std::pair<int, int>> lossy_texts(const wb::Range& r) const override { return real_.lossy_texts(r); }
    void write(int row, int col, const wb::Block& block) override {
        if (fail_write_ && row > 1) throw wb::SheetError("write refused");
        real_.write(row, col, block);
    }
    void clear() override { real_.clear(); }
    void sort(const wb::SortSpec& spec) override {
        if (fail_sort_) throw wb::SheetError("sort refused");
        real_.sort(spec);
    }

private:
    wb::Worksheet& real_;
    const bool& fail_sort_;
    const bool& fail_write_;
};

// A workbook in memory that counts its saves; sorts, writes below row 1 and
// saves can be made to fail.
class TestBook : public wb::Workbook {
public:
    sheet::Book book;
    int saves = 0;
    bool fail_save = false;
    bool fail_write = false;
    std::set<std::string> fail_sort;  // sheet names whose sort fails
    int fail_name_item = 0;           // name_item(i) fails for this i

    std::filesystem::path path() const override { return "/archive/content.xls"; }
    wb::Worksheet& worksheet(std::string_view name) override {
        wb::Worksheet& real = book.worksheet(name);
        auto& slot = hooks_[real.name()];
        if (!slot.sheet) {
            slot.fail_sort = fail_sort.count(real.name()) > 0;
            slot.sheet = std::make_unique<HookedSheet>(real, slot.fail_sort, fail_write);
        }
        return *slot.sheet;
    }
    std::vector<std::string> sheet_names() const override { return book.sheet_names(); }
    int name_count() const override { return book.name_count(); }
    wb::DefinedName name_item(int i) const override {
        if (i == fail_name_item) throw wb::SheetError("name unreadable");
        return book.name_item(i);
    }
    void delete_name(std::string_view n) override { book.delete_name(n); }
    void add_name(std::string_view n, std::string_view r) override { book.add_name(n, r); }
    wb::Range name_range(std::string_view n) const override { return book.name_range(n); }
    std::size_t max_text_length() const override { return book.max_text_length(); }
    void save() override {
        if (fail_save) throw wb::SheetError("disk full");
        ++saves;
    }
    bool refresh() override { return false; }
    bool modified() const override { return book.modified(); }

    // Every sheet's values, to compare before and after a stage.
    std::map<std::string, std::vector<std::vector<std::string>>> snapshot() const {
        std::map<std::string, std::vector<std::vector<std::string>>> out;
        for (const auto& s : book.sheets()) {
            const wb::Block b = s->read_used();
            auto& rows = out[s->name()];
            for (int r = 1; r <= b.rows(); ++r) {
                rows.emplace_back();
                for (int c = 1; c <= b.cols(); ++c) rows.back().push_back(b.text(r, c));
            }
        }
        return out;
    }

private:
    struct Hook {
        bool fail_sort = false;
        std::unique_ptr<HookedSheet> sheet;
    };
    std::map<std::string, Hook> hooks_;
};

using Rows = std::vector<std::vector<std::string>>;

// Fills a sheet from row 1 with texts ("" leaves the cell empty).
inline void fill(wb::Worksheet& sheet, const Rows& rows) {
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c].empty()) continue;
            wb::Block one(1, 1);
            one.set_text(1, 1, rows[r][c]);
            sheet.write(static_cast<int>(r + 1), static_cast<int>(c + 1), one);
        }
}

// The used range of a sheet as texts.
inline Rows texts(const wb::Worksheet& sheet) {
    const wb::Block b = sheet.read_used();
    Rows out;
    for (int r = 1; r <= b.rows(); ++r) {
        out.emplace_back();
        for (int c = 1; c <= b.cols(); ++c) out.back().push_back(b.text(r, c));
    }
    return out;
}

inline const std::vector<std::string> kHeader = {"Рубрика", "Автор", "Название", "Стр.",
                                                 "Связь",   "Номер", "Год",      "Ответственный"};

// A contents workbook with all ten sheets and the header row of "Содержание".
inline std::shared_ptr<TestBook> make_contents_book(const Rows& contents_below_header = {}) {
    auto book = std::make_shared<TestBook>();
    for (const char* name : {layout::kContents, layout::kAuthors, layout::kRubriks, layout::kAuthorsSummary,
                             layout::kRubriksSummary, layout::kTriplets, layout::kRubriksTypes, layout::kSinonims,
                             layout::kCompositeRubriks, layout::kRubriksGroups})
        book->book.add_sheet(name);
    Rows rows{kHeader};
    rows.insert(rows.end(), contents_below_header.begin(), contents_below_header.end());
    fill(book->book.worksheet(layout::kContents), rows);
    book->book.mark_saved();
    return book;
}

// An issue workbook: sheet "Содержание" with a header row and the rows.
inline std::shared_ptr<sheet::Book> make_issue_book(const Rows& rows, const char* sheet_name = layout::kContents,
                                                    const std::filesystem::path& path = {}) {
    auto book = std::make_shared<sheet::Book>(path);
    Rows all{kHeader};
    all.insert(all.end(), rows.begin(), rows.end());
    fill(book->add_sheet(sheet_name), all);
    return book;
}

// Opens the books it was given by path; anything else is "not found".
class MemoryApp : public wb::Application {
public:
    std::map<std::filesystem::path, std::shared_ptr<wb::Workbook>> files;
    int opened = 0;

    std::shared_ptr<wb::Workbook> open(const std::filesystem::path& path) override {
        auto it = files.find(path);
        if (it == files.end()) throw wb::SheetError("Файл не найден");
        ++opened;
        open_.insert(it->second.get());
        return it->second;
    }
    void close(const std::shared_ptr<wb::Workbook>& book) override { open_.erase(book.get()); }
    int open_count() const { return static_cast<int>(open_.size()); }

private:
    std::set<wb::Workbook*> open_;
};

// Records everything a stage tells the user; answers from its fields.
class RecordingUi : public Ui {
public:
    std::vector<std::filesystem::path> files;  // what choose_files returns
    bool answer = false;                       // what ask_yes_no returns

    std::vector<std::string> statuses;
    std::vector<std::string> questions;  // "caption|question"
    std::vector<std::pair<std::filesystem::path, bool>> file_requests;
    int global_max = -1, global_pos = -1, local_max = -1, local_pos = -1;

    void set_status(const std::string& text) override { statuses.push_back(text); }
    void bar_setup(Bar bar, int, int maximum) override {
        (bar == Bar::Global ? global_max : local_max) = maximum;
        (bar == Bar::Global ? global_pos : local_pos) = 0;
    }
    void bar_step(Bar bar) override { ++(bar == Bar::Global ? global_pos : local_pos); }
    void bar_set(Bar bar, int position) override { (bar == Bar::Global ? global_pos : local_pos) = position; }
    bool ask_yes_no(const std::string& caption, const std::string& question) override {
        questions.push_back(caption + "|" + question);
        return answer;
    }
    void warn(const std::string&, const std::string&) override {}
    std::vector<std::filesystem::path> choose_files(const std::filesystem::path& folder, bool multiple) override {
        file_requests.emplace_back(folder, multiple);
        return files;
    }
    void show_page(const std::filesystem::path&) override {}
};

}  // namespace ogl::test
