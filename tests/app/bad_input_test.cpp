// Damaged and unusual workbooks given to each stage through the command line,
// on real files: every one gives the stage's own message (or the engine's
// clear error), never a crash, and content.xls keeps its bytes unless the
// stage saves it by its own rules.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "app/cli/commands.h"
#include "common/cp1251.h"
#include "common/lines.h"
#include "run_cli.h"
#include "spreadsheet/engine.h"
#include "spreadsheet/xls/biff.h"
#include "spreadsheet/xls/cfb.h"
#include "temp_folder.h"
#include "workbook/layout.h"

namespace ogl {
namespace {

namespace fs = std::filesystem;

using Result = test::CliResult;
using test::run_cli;
using test::utf8;

const std::vector<std::string> kHeader = {"Рубрика", "Автор", "Название", "Стр.",
                                          "Связь",   "Номер", "Год",      "Ответственный"};

// An issue workbook: one sheet with the header and `rows` copies of an
// article row, cut to `cols` columns.
std::unique_ptr<sheet::Book> issue_book(int rows, int cols = 8, const char* sheet_name = layout::kContents,
                                        std::string title = "Статья") {
    auto book = std::make_unique<sheet::Book>();
    const std::vector<std::string> article = {"Наука", "А. Петров", title, "3", "", "05", "1999", "Иванова"};
    wb::Block block(rows + 1, cols);
    for (int c = 1; c <= cols; ++c) block.set_text(1, c, kHeader[c - 1]);
    for (int r = 2; r <= rows + 1; ++r)
        for (int c = 1; c <= cols; ++c)
            if (!article[c - 1].empty()) block.set_text(r, c, article[c - 1]);
    book->add_sheet(sheet_name).write(1, 1, block);
    return book;
}

std::string bytes_of(const sheet::Book& book, sheet::FileFormat format) {
    const test::TempFolder folder;
    const fs::path tmp = folder.path() / "book";
    const_cast<sheet::Book&>(book).save_as(tmp, format);
    return read_file(tmp);
}

// An .xls whose workbook stream says it is encrypted (a FILEPASS record right
// after the first BOF), as a password-protected file does.
std::string password_protected(const sheet::Book& book) {
    std::string stream = sheet::xls::write_workbook(book);
    const std::size_t bof_size =
        4 + (static_cast<unsigned char>(stream[2]) | static_cast<unsigned char>(stream[3]) << 8);
    std::string filepass = std::string("\x2F\x00\x36\x00", 4) + std::string(54, '\1');
    stream.insert(bof_size, filepass);
    return sheet::xls::cfb::write(stream);
}

// Replaces, in the UTF-16 strings of an .xls, every "Ж" by a character that
// Windows-1251 has not (U+4E2D).
std::string outside_code_page(std::string bytes) {
    const std::string zh = "\x16\x04";
    for (std::size_t at = bytes.find(zh); at != std::string::npos; at = bytes.find(zh, at + 2)) {
        bytes[at] = '\x2D';
        bytes[at + 1] = '\x4E';
    }
    return bytes;
}

class BadInput : public ::testing::Test {
public:
    BadInput() : folder(scratch.path()) {
        fs::copy(fs::path(OGL_SOURCE_DIR) / "examples/archive", folder, fs::copy_options::recursive);
    }

    std::vector<std::string> common(const char* command) const {
        return {"--folder", folder.string(), "--errors", (folder / "errors.txt").string(), "--quiet", command};
    }
    fs::path content() const { return folder / "content.xls"; }

    test::TempFolder scratch;
    fs::path folder;
};

// Collection: one bad issue workbook among the good ones.
TEST_F(BadInput, IssueWorkbooks) {
    const std::string original = read_file(content());
    const auto good = issue_book(1);
    const std::string good_xls = bytes_of(*good, sheet::FileFormat::Xls);
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        const char* message;          // nullptr: collected and saved
        const char* title = nullptr;  // when collected: a title "Содержание" must hold
    };
    std::vector<Case> cases;
    cases.push_back({"password-protected", "bad.xls", password_protected(*good), "Не могу открыть книгу!"});
    cases.push_back({"another format with an .xls name", "bad.xls", bytes_of(*good, sheet::FileFormat::Xlsx), nullptr});
    cases.push_back({"a web page with an .xls name", "bad.xls",
                     "<html><body><table><tr><td>Рубрика</td></tr></table></body></html>\r\n",
                     "Не могу открыть книгу!"});
    const std::string good_xlsx = bytes_of(*good, sheet::FileFormat::Xlsx);
    cases.push_back(
        {"a damaged .xlsx", "bad.xlsx", good_xlsx.substr(0, good_xlsx.size() / 2), "Не могу открыть книгу!"});
    cases.push_back({"no sheet Содержание", "bad.xls", bytes_of(*issue_book(1, 8, "Лист1"), sheet::FileFormat::Xls),
                     "Не могу открыть книгу!"});
    cases.push_back(
        {"seven columns", "bad.xls", bytes_of(*issue_book(1, 7), sheet::FileFormat::Xls), "Не могу открыть книгу!"});
    cases.push_back({"65 536 rows", "bad.xls", bytes_of(*issue_book(65535), sheet::FileFormat::Xls),
                     "Не могу сохранить книгу!"});  // with the rows already in content.xls, more than a sheet holds
    // More than an .xls cell holds: cut to what it holds, and the error log says so.
    static const std::string longest(32767, 'x');
    cases.push_back({"a cell of 100 000 characters", "bad.xlsx",
                     bytes_of(*issue_book(2, 8, layout::kContents, std::string(100000, 'x')), sheet::FileFormat::Xlsx),
                     nullptr, longest.c_str()});
    cases.push_back(
        {"texts outside the code page", "bad.xls",
         outside_code_page(bytes_of(*issue_book(2, 8, layout::kContents, "ЖЖ и ЖЖ"), sheet::FileFormat::Xls)), nullptr,
         "?? и ??"});  // the characters the code page lacks become '?'
    ASSERT_NE(cases.back().bytes, bytes_of(*issue_book(2, 8, layout::kContents, "ЖЖ и ЖЖ"), sheet::FileFormat::Xls));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file_atomic(content(), original);
        const fs::path bad = folder / "issues" / c.file;
        write_file_atomic(bad, c.bytes);
        std::vector<std::string> args = common("collect");
        args.push_back("--interpolate");
        args.push_back((folder / "issues/1992_01.xls").string());
        args.push_back(bad.string());
        const Result r = run_cli(args);
        fs::remove(bad);
        if (c.message) {
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(utf8(c.message)), std::string::npos) << r.err;
            if (std::string_view(c.message) == "Не могу открыть книгу!") {
                // The file is named once, in front of the reason.
                const std::size_t first = r.err.find(c.file);
                EXPECT_NE(first, std::string::npos) << r.err;
                EXPECT_EQ(r.err.find(c.file, first + 1), std::string::npos) << r.err;
            }
            EXPECT_EQ(read_file(content()), original);
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            const auto saved = sheet::open_book(content());
            if (c.title) {
                const wb::Block rows = saved->worksheet(layout::kContents).read_used();
                int found = 0;
                for (int row = 2; row <= rows.rows(); ++row) found += rows.text(row, 3) == c.title;
                EXPECT_EQ(found, 2);
            }
        }
    }
}

// Index and archive build on a damaged contents workbook.
TEST_F(BadInput, ContentsWorkbooks) {
    const std::string original = read_file(content());
    // Missing sheets: the sort at the start fails on the sheets it sorts with
    // the engine's own message; the reference sheets and "Триплеты" fail with
    // the stage's message; "Сборные рубрики" is not needed to index.
    const std::string not_found = "\" не найден в книге content.xls";
    const std::pair<const char*, std::string> sheets[] = {
        {layout::kContents, "Лист \"" + std::string(layout::kContents) + not_found},
        {layout::kAuthors, "Лист \"" + std::string(layout::kAuthors) + not_found},
        {layout::kRubriks, "Лист \"" + std::string(layout::kRubriks) + not_found},
        {layout::kAuthorsSummary, "Лист \"" + std::string(layout::kAuthorsSummary) + not_found},
        {layout::kRubriksSummary, "Лист \"" + std::string(layout::kRubriksSummary) + not_found},
        {layout::kTriplets, "Не могу прочитать данные!"},
        {layout::kRubriksTypes, "Не могу прочитать данные!"},
        {layout::kSinonims, "Не могу прочитать данные!"},
        {layout::kCompositeRubriks, ""},
        {layout::kRubriksGroups, "Лист \"" + std::string(layout::kRubriksGroups) + not_found},
    };
    for (const auto& [missing, message] : sheets) {
        SCOPED_TRACE(missing);
        auto book = sheet::open_book(content());
        auto& list = book->sheets();
        const auto before = list.size();
        std::erase_if(list, [&](const auto& s) { return s->name() == missing; });
        ASSERT_EQ(list.size() + 1, before);
        book->save_as(content(), sheet::FileFormat::Xls);
        const std::string damaged = read_file(content());
        const Result r = run_cli(common("index"));
        if (message.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
        } else {
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(cp1251::to_utf8(message)), std::string::npos) << r.err;
            EXPECT_EQ(read_file(content()), damaged);
        }
        write_file_atomic(content(), original);
    }

    // A collected and indexed workbook, then damaged for the build.
    std::vector<std::string> collect = common("collect");
    collect.push_back("--interpolate");
    for (const auto& e : fs::directory_iterator(folder / "issues")) collect.push_back(e.path().string());
    ASSERT_EQ(run_cli(collect).status, 0);
    ASSERT_EQ(run_cli(common("index")).status, 0);
    ASSERT_EQ(run_cli(common("build")).status, 0);
    const std::string indexed = read_file(content());

    // The build on the indexed workbook lacking each sheet in turn: the pages
    // that read a missing sheet fail with their message and the engine's
    // naming the sheet; the reference sheets are not needed to build.
    const std::string read_failure = "Не могу прочитать данные в массив!";
    const std::pair<const char*, std::string> for_build[] = {
        {layout::kContents, read_failure},
        {layout::kAuthors, read_failure},
        {layout::kRubriks, read_failure},
        {layout::kAuthorsSummary, read_failure},
        {layout::kRubriksSummary, read_failure},
        {layout::kTriplets, read_failure},
        {layout::kRubriksTypes, ""},
        {layout::kSinonims, ""},
        {layout::kCompositeRubriks, "Лист"},
        {layout::kRubriksGroups, "Лист"},
    };
    for (const auto& [missing, message] : for_build) {
        SCOPED_TRACE(std::string("build without ") + cp1251::to_utf8(missing));
        auto book = sheet::open_book(content());
        std::erase_if(book->sheets(), [&](const auto& s) { return s->name() == missing; });
        // The issue names go with "Содержание".
        if (missing == std::string(layout::kContents))
            for (int i = book->name_count(); i >= 1; --i) book->delete_name(book->name_item(i).name);
        book->save_as(content(), sheet::FileFormat::Xls);
        const std::string damaged = read_file(content());
        const Result r = run_cli(common("build"));
        if (message.empty()) {
            EXPECT_EQ(r.status, 0) << r.err;
        } else {
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(cp1251::to_utf8(message)), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(cp1251::to_utf8("Лист \"" + std::string(missing) + not_found)), std::string::npos)
                << r.err;
        }
        EXPECT_EQ(read_file(content()), damaged);
        write_file_atomic(content(), indexed);
    }

    struct Case {
        const char* what;
        std::function<void(sheet::Book&)> damage;
        const char* message;                           // nullptr: built
        std::function<void(std::string&)> patch = {};  // on the saved file's bytes
    };
    const Case cases[] = {
        {"a text in an integer column of a derived sheet",
         [](sheet::Book& b) {
             wb::Block one(1, 1);
             one.set_text(1, 1, "сто");
             b.worksheet(layout::kAuthors).write(1, 2, one);
         },
         "Не могу прочитать данные в массив!"},
        {"an issue name below the rows of the sheet",
         [](sheet::Book& b) {
             wb::Range r;
             r.sheet = layout::kContents;
             r.first_row = 60000;
             r.last_row = 65536;
             r.last_col = 7;
             b.set_name(sheet::Name{"vol_1999_01", r, {}});
         },
         nullptr},
        // What the spreadsheet application leaves when the rows a name covers
        // are deleted: the area token turned into its error form, "#REF!".
        {"an issue name pointing at deleted rows", [](sheet::Book&) {}, "имя \"vol_1995_03\" не ссылается на диапазон",
         [](std::string& bytes) {
             const std::string area = std::string("vol_1995_03") + '\x3B';
             const auto at = bytes.find(area);
             ASSERT_NE(at, std::string::npos);
             bytes[at + area.size() - 1] = '\x3D';
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto book = sheet::open_book(content());
        c.damage(*book);
        book->save_as(content(), sheet::FileFormat::Xls);
        if (c.patch) {
            std::string bytes = read_file(content());
            c.patch(bytes);
            write_file_atomic(content(), bytes);
        }
        const std::string damaged = read_file(content());
        const Result r = run_cli(common("build"));
        if (c.message) {
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find(utf8(c.message)), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
        }
        EXPECT_EQ(read_file(content()), damaged);
        write_file_atomic(content(), indexed);
    }
}

}  // namespace
}  // namespace ogl
