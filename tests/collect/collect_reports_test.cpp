// What the contents workbook cannot hold as the issue workbooks had it:
// texts longer than an .xls cell, and characters Windows-1251 lacks. Each is reported in the error log, per
// cell, and the stage goes on.
// Also an Excel 5.0/95 issue workbook, collected like any other.
#include <gtest/gtest.h>

#include "collect/collect_data.h"
#include "collect_fixture.h"
#include "common/lines.h"
#include "spreadsheet/engine.h"
#include "temp_folder.h"

namespace ogl {
namespace {

namespace fs = std::filesystem;
using test::Rows;

fs::path fixture(const std::string& name) { return fs::path(OGL_TEST_DATA) / name; }

// Collects the files into a contents workbook of the format; returns the
// error log as saved and the rows of "Содержание".
struct Collected {
    std::string log;
    Rows contents;
};
Collected collect(const std::vector<fs::path>& files, bool interpolation, sheet::FileFormat contents_format,
                  const fs::path& dir) {
    test::RecordingUi ui;
    ui.files = files;
    ui.answer = interpolation;
    Session session(ui);
    session.excel_app = std::make_unique<sheet::Engine>();
    auto contents = test::make_contents_book();
    contents->book.set_format(contents_format);
    session.content_book = contents;
    btn_Collect_DataClick(session);
    session.errors.save(dir / "errors.txt");
    return {read_file(dir / "errors.txt"), test::texts(contents->book.worksheet(layout::kContents))};
}

TEST(CollectReports, TextsTheContentsWorkbookCannotHold) {
    test::TempFolder scratch;
    const std::string long_title(40000, 'Ж');
    const fs::path long_book = scratch.path() / "long.xlsx";
    test::make_issue_book({{"Наука", "Иванов", long_title, "3", "", "07", "1996", "Петрова"},
                           {"Наука", "Петров", "Коротко", "4", "", "07", "1996", std::string(32768, 'x')}})
        ->save_as(long_book, sheet::FileFormat::Xlsx);
    const std::string l = long_book.string();
    const fs::path outside = fixture("xlsx/issue_outside_cp1251.xlsx");
    const std::string o = outside.string();
    const std::string lossy = "Символы вне кодировки Windows-1251 заменены на \"?\" ";

    struct Case {
        const char* what;
        fs::path file;
        bool interpolation;
        sheet::FileFormat contents_format;
        std::string log;
        std::size_t longest;  // of the texts written to "Содержание"
    };
    const std::vector<Case> cases = {
        {"texts longer than an .xls cell", long_book, false, sheet::FileFormat::Xls,
         "1: 1996, №07, 3, Текст длиннее 32767 знаков, больше, чем вмещает ячейка .xls, обрезан до 32767 знаков "
         "(столбец C), см. файл " +
             l +
             ", строку 2\r\n"
             "2: 1996, №07, 4, Текст длиннее 32767 знаков, больше, чем вмещает ячейка .xls, обрезан до 32767 знаков "
             "(столбец H), см. файл " +
             l + ", строку 3\r\n",
         32767},
        // With interpolation the responsible of row 3 is not read: row 2's is taken.
        {"texts longer than an .xls cell, interpolation", long_book, true, sheet::FileFormat::Xls,
         "1: 1996, №07, 3, Текст длиннее 32767 знаков, больше, чем вмещает ячейка .xls, обрезан до 32767 знаков "
         "(столбец C), см. файл " +
             l + ", строку 2\r\n",
         32767},
        {"long texts into an .xlsx contents workbook", long_book, false, sheet::FileFormat::Xlsx, "", 40000},
        // Café Göthe — ½ ✓ in C2, Noël ✓ in B3, Zoë in H3: "?" in the contents, one entry each.
        {"characters outside Windows-1251", outside, false, sheet::FileFormat::Xls,
         "1: 1995, №05, 5, " + lossy + "(столбец C), см. файл " + o +
             ", строку 2\r\n"
             "2: 1995, №05, 6, " +
             lossy + "(столбец B), см. файл " + o +
             ", строку 3\r\n"
             "3: 1995, №05, 6, " +
             lossy + "(столбец H), см. файл " + o + ", строку 3\r\n",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Collected got = collect({c.file}, c.interpolation, c.contents_format, scratch.path());
        EXPECT_EQ(got.log, c.log);
        if (c.longest == 0) continue;
        std::size_t longest = 0;
        for (const auto& row : got.contents)
            for (const auto& text : row) longest = std::max(longest, text.size());
        EXPECT_EQ(longest, c.longest);
    }
}

// An issue workbook saved by Excel 95 collects like any other.
TEST(CollectReports, ExcelNinetyFiveIssueWorkbook) {
    test::TempFolder scratch;
    const fs::path biff5 = scratch.path() / "1996_04.xls";
    fs::copy_file(fixture("xls/biff5_issue.xls"), biff5);
    const Collected got = collect({biff5}, false, sheet::FileFormat::Xls, scratch.path());
    EXPECT_EQ(got.log, "");
    EXPECT_EQ(got.contents,
              (Rows{test::kHeader,
                    {"Слово редактора", "Иванов И. И.", "Весна", "3", "", "04", "1996", "Петров"},
                    {"Рефераты | Садоводу — на заметку | Маленькие хитрости", "", "", "7", "", "04", "1996", "Петров"},
                    {"Сад", "Сидорова А.", "Яблони «Антоновка»", "12", "", "04", "1996", "Петров"}}));
}

}  // namespace
}  // namespace ogl
