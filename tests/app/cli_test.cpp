// The command line on a copy of the sample archive.
#include "app/cli/commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>

#include "common/cp1251.h"
#include "common/lines.h"
#include "run_cli.h"
#include "spreadsheet/engine.h"
#include "temp_folder.h"

namespace ogl {
namespace {

namespace fs = std::filesystem;

using Result = test::CliResult;
using test::run_cli;
using test::utf8;

// Each of these argument lists must end with status 2 and a message on standard error. --help
// alone succeeds and names the commands on standard output.
TEST(CliUsage, ExitStatusTwoForUsageErrors) {
    const std::vector<std::vector<std::string>> bad = {
        {},                               // no command
        {"frobnicate"},                   // unknown command
        {"collect"},                      // no files
        {"--bogus", "collect", "a.xls"},  // unknown option
        {"collect", "--interpolate=maybe", "a.xls"},
        {"--folder", "/nonexistent/folder", "collect", "a.xls"},  // never created
    };
    for (const auto& args : bad) {
        const Result r = run_cli(args);
        // On failure the first argument identifies the case, or "(none)" for the empty list.
        EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args[0]);
        EXPECT_FALSE(r.err.empty());
    }
    const Result help = run_cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("collect"), std::string::npos);
}

// What the user sees of a stage on standard error: UTF-8 status lines when it
// is not a terminal, one redrawn line with the progress on a terminal, and
// nothing with --quiet.
TEST(CliUi, StatusAndProgressOnStandardError) {
    // terminal selects redrawing of one line, quiet silences everything; expected is the exact
    // text written to err.
    struct Case {
        bool terminal, quiet;
        std::string expected;
    };
    // Four statuses set one after another within one step: a plain one, a row-level one, one
    // naming an issue, and an empty one.
    const std::vector<std::string> one_step = {"Построение списка номеров...",
                                               "Построение списка номеров (строка 3)...",
                                               "Построение списка номеров... (1992_01)", ""};
    std::string redrawn;  // each of them redrawn on a terminal
    for (const auto& status : one_step)
        redrawn += "\r" + (status.empty() ? "" : utf8(status.c_str())) + "  [1/3]\x1b[K";
    // In the log the four statuses of one step give one line, and the answered question is written
    // as "В: Вопрос? Да". On a terminal the first status appears bare, then with [0/3] after
    // progress_setup and [1/3] after progress_step. The question breaks the line, and finish ends
    // the last redrawn line with a newline.
    const Case cases[] = {
        {false, false,
         utf8("Чтение файла а.xls...") + "\n" + utf8("Построение списка номеров...") + "\n" + utf8("В: Вопрос? Да") +
             "\n" + utf8("Ok") + "\n"},
        {true, false,
         "\r" + utf8("Чтение файла а.xls...") + "\x1b[K" + "\r" + utf8("Чтение файла а.xls...") + "  [0/3]\x1b[K" +
             "\r" + utf8("Чтение файла а.xls...") + "  [1/3]\x1b[K" + redrawn + "\n" + utf8("В: Вопрос? Да") + "\n" +
             "\r" + utf8("Ok") + "  [1/3]\x1b[K" + "\n"},
        {true, true, ""},
    };
    for (const Case& c : cases) {
        std::ostringstream err;
        std::ostringstream out;
        cli::CliUi ui(out, err, c.terminal, c.quiet);
        // The preset answer makes ask_yes_no return true without input, so the log shows the "yes"
        // answer.
        ui.set_answer(true);
        ui.set_status("Чтение файла а.xls...");
        // Setup then one step puts the Global bar at 1 of 3 for every later redraw.
        ui.progress_setup(Ui::Bar::Global, 0, 3);
        ui.progress_step(Ui::Bar::Global);
        // Row-by-row statuses of one step and an empty status: one line in a log.
        for (const auto& status : one_step) ui.set_status(status);
        EXPECT_TRUE(ui.ask_yes_no("В", "Вопрос?"));
        ui.set_status("Ok");
        ui.finish();
        EXPECT_EQ(err.str(), c.expected) << c.terminal << c.quiet;
    }
}

// Usage errors and help read Russian: the user's own words quoted, nothing
// of the parser's English left.
TEST(CliUsage, ErrorsAndHelpAreRussian) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The unknown word is quoted as typed, also when options follow it. The empty case lists the
    // commands, extra positionals are echoed, and a missing positional is named by its Russian
    // placeholder.
    const Case cases[] = {
        {{"indx"}, utf8("Неизвестная команда: indx\nКоманды: collect, index, build, check, publish")},
        {{"--quiet", "indx", "--folder", "."}, utf8("Неизвестная команда: indx\n")},
        {{}, utf8("Не указана команда (collect, index, build, check, publish")},
        {{"index", "a", "b"}, utf8("Лишние аргументы: a b\n")},
        {{"collect"}, utf8("Не указан обязательный аргумент ") + utf8("ФАЙЛ")},
        {{"index", "--folder", "/nonexistent/folder"}, utf8("Нет такой папки (--folder): /nonexistent/folder")},
    };
    for (const Case& c : cases) {
        const Result r = run_cli(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Every usage error ends with a pointer to the help command.
        EXPECT_NE(r.err.find(utf8("Справка: oglavlenie-cli --help")), std::string::npos) << r.err;
        // None of the parser's own English error text may remain.
        EXPECT_EQ(r.err.find("The following"), std::string::npos) << r.err;
    }
    // Help is checked at the top level and for several commands, including restore and backups,
    // which the usage tests above never run.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"collect", "--help"},
                                                 {"check", "--help"},
                                                 {"build", "--help"},
                                                 {"restore", "--help"},
                                                 {"backups", "--help"}}) {
        const Result help = run_cli(args);
        EXPECT_EQ(help.status, 0);
        // Words the parser itself would put into help; each must have been replaced.
        for (const char* english : {"Usage", "Options", "OPTIONS", "Positionals", "REQUIRED", "TEXT", "DIR",
                                    "SUBCOMMAND", "Print this", "FILE", "WORKBOOK"})
            EXPECT_EQ(help.out.find(english), std::string::npos) << english << " in\n" << help.out;
        // Every description starts in the same column, counted in characters.
        std::istringstream lines(help.out);
        // Gathers the character column where each description starts; a single distinct value
        // means they all line up.
        std::set<std::size_t> columns;
        for (std::string line; std::getline(lines, line);) {
            // Only indented lines are option lines; the others are headings or free text.
            if (line.rfind("  ", 0) != 0) continue;
            // The first double space after the indent ends the option part; a line without one has
            // no description.
            const std::size_t gap = line.find("  ", 2);
            if (gap == std::string::npos) continue;
            const std::size_t start = line.find_first_not_of(' ', gap);
            std::size_t chars = 0;
            // Counts characters, not bytes: UTF-8 continuation bytes (10xxxxxx) are skipped, so a
            // two-byte Cyrillic letter counts once.
            for (std::size_t i = 0; i < start; ++i) chars += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
            columns.insert(chars);
        }
        EXPECT_EQ(columns.size(), 1u) << help.out;
    }
}

TEST(CliUsage, RelativeArgumentsAreJoinedToTheCurrentFolderWithoutResolvingLinks) {
    // The ".." stays in the result: a relative argument is only prefixed with the current folder,
    // never normalized, while an absolute one comes back unchanged.
    EXPECT_EQ(cli::absolute_argument("issues/../a.xls"), fs::current_path() / "issues/../a.xls");
    EXPECT_EQ(cli::absolute_argument("/x/y.xls"), fs::path("/x/y.xls"));
}

// Each test works on its own copy of the sample archive in a scratch folder, so its writes never
// reach the source tree.
class CliOnArchive : public ::testing::Test {
public:
    // scratch is declared before folder, so it is built first and its path exists when folder is
    // set and the archive is copied into it.
    CliOnArchive() : folder(scratch.path()) {
        fs::copy(fs::path(OGL_SOURCE_DIR) / "examples/archive", folder, fs::copy_options::recursive);
    }

    std::vector<std::string> issues() const {
        std::vector<std::string> out;
        // Full paths of the issue workbooks, sorted so the reading order and the order of the log
        // are stable.
        for (const auto& e : fs::directory_iterator(folder / "issues")) out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Global options come before the command. --quiet leaves err with failures only, and the row
    // log goes to errors.txt inside the archive.
    std::vector<std::string> collect_args(std::vector<std::string> files) const {
        std::vector<std::string> args = {"--folder", folder.string(), "--errors",     (folder / "errors.txt").string(),
                                         "--quiet",  "collect",       "--interpolate"};
        args.insert(args.end(), files.begin(), files.end());
        return args;
    }

    test::TempFolder scratch;
    fs::path folder;
};

// A broken issue workbook anywhere in the list must fail collect with status 1 and name the file,
// without writing content.xls or a backup.
TEST_F(CliOnArchive, ADamagedIssueWorkbookLeavesContentXlsByteIdentical) {
    // Bytes before any run, compared after each damaged case.
    const std::string before = read_file(folder / "content.xls");
    const std::string good = read_file(folder / "issues/1992_01.xls");
    const std::pair<const char*, std::string> damaged[] = {
        {"compound file signature and nothing else", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 and then nothing")},
        {"the first half of a real workbook", good.substr(0, good.size() / 2)},
        {"the last sectors cut off", good.substr(0, good.size() - 512)},
        {"an empty file", ""},
        {"a text file", "Рубрика;Автор;Название\r\n"},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        // The damaged one sorts among the good ones: some rows were read before it.
        write_file_atomic(folder / "issues/1995_00.xls", bytes);
        // Reads every issue, the damaged one included.
        const Result r = run_cli(collect_args(issues()));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(utf8("Не могу открыть книгу!")), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("1995_00.xls"), std::string::npos) << r.err;
        // content.xls is unchanged byte for byte and no backup exists: the stage fails before
        // anything is saved.
        EXPECT_EQ(read_file(folder / "content.xls"), before);
        EXPECT_FALSE(fs::exists(folder / "content.xls.bak"));
        // The log of the rows read before the failure is still saved.
        EXPECT_NE(read_file(folder / "errors.txt").find("1992_03.xls"), std::string::npos);
    }
}

TEST_F(CliOnArchive, GlobalOptionsAreTakenAfterTheCommandAsWell) {
    // Global options placed after "index" must still take effect: the log file appears and --quiet
    // keeps err empty.
    const Result r =
        run_cli({"index", "--folder", folder.string(), "--quiet", "--errors", (folder / "e.txt").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(folder / "e.txt"));
    EXPECT_EQ(r.err, "");
}

// Without content.xls collect fails with the open message, yet the log is still written.
TEST_F(CliOnArchive, WithoutContentXlsTheStageRefuses) {
    fs::remove(folder / "content.xls");
    const Result r = run_cli(collect_args(issues()));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(utf8("Не могу открыть книгу!")), std::string::npos) << r.err;
    EXPECT_EQ(read_file(folder / "errors.txt"), "");  // the empty log saves an empty file
}

// A clean run over the sample issues: status 0, an exact error log, and a sorted Содержание sheet.
TEST_F(CliOnArchive, CollectsSortsSavesAndReportsEveryFaultyRow) {
    const Result r = run_cli(collect_args(issues()));
    ASSERT_EQ(r.status, 0) << r.err;

    // The saved error log: Windows-1251, CR LF, one line per faulty row with its file and row.
    const std::string issues_dir = cp1251::from_utf8((folder / "issues").string());
    const std::string see = ", см. файл " + issues_dir + "/";
    // Entries are numbered and give year, issue, page, message and location. Row 8 of 1995_03
    // appears twice: a row with several faults is reported once per fault, its missing page also
    // failing the page format check.
    const std::string expected =
        "1: 1992, №03, 12а, Ошибка в формате номера страницы 12а" + see + "1992_03.xls, строку 6\r\n" +
        "2: 1992, №03, 0, Номер страницы 0, находится вне диапазона 1-200" + see + "1992_03.xls, строку 10\r\n" +
        "3: 1995, №03, , Отсутствует одно или несколько обязательных полей (страница, год, номер, ответственный)" +
        see + "1995_03.xls, строку 8\r\n" + "4: 1995, №03, , Ошибка в формате номера страницы " + see +
        "1995_03.xls, строку 8\r\n" + "5: 1995, №03, 37, Не указано ни рубрики, ни автора, ни названия статьи" + see +
        "1995_03.xls, строку 11\r\n" + "6: 1995, №04, 250, Номер страницы 250, находится вне диапазона 1-200" + see +
        "1995_04.xls, строку 12\r\n";
    EXPECT_EQ(read_file(folder / "errors.txt"), expected);

    // "Содержание": the header kept, then every row with a page, by year, issue and page.
    auto book = sheet::open_book(folder / "content.xls");
    // wb::Block text(row, column) counts from 1, with the header in row 1.
    const wb::Block block = book->worksheet("Содержание").read_used();
    ASSERT_GT(block.rows(), 200);
    EXPECT_EQ(block.text(1, 1), "Рубрика");
    EXPECT_EQ(block.text(1, 8), "Ответственный");
    // Starts at row 3 so each row is compared with the one above; row 2 is the first data row.
    for (int r = 3; r <= block.rows(); ++r) {
        SCOPED_TRACE(r);
        // Pages in numeric order (2 before 10); a page that is not a number
        // ("12а", reported) after the numbers of its issue.
        const auto key = [&](int row) {
            const std::string page = block.text(row, 4);
            const bool number = page.find_first_not_of("0123456789") == std::string::npos;
            return std::make_tuple(block.text(row, 7), block.text(row, 6), number ? 0 : 1,
                                   number ? std::stoi(page) : 0);
        };
        ASSERT_FALSE(block.text(r, 4).empty());
        EXPECT_LE(key(r - 1), key(r));
    }
    // The first data row is the earliest issue and the last row is from 1995.
    EXPECT_EQ(block.text(2, 7), "1992");
    EXPECT_EQ(block.text(2, 6), "01");
    EXPECT_EQ(block.text(block.rows(), 7), "1995");
}

// A text of a reference sheet that Windows-1251 cannot hold comes through
// collect, index and build as it was: the stages never touch it, and saving
// the contents workbook keeps every character.
TEST_F(CliOnArchive, ATextBeyondWindows1251SurvivesEveryStage) {
    // UTF-8 bytes: the test's own literals are Windows-1251.
    const std::string cafe = "Caf\xC3\xA9 G\xC3\xB6the \xE2\x80\x94 \xC2\xBD \xE2\x9C\x93";
    // Position of Синонимы among the book's sheets, passed to the second reader, which addresses
    // sheets by index.
    int sheet_index = -1;
    {
        auto book = sheet::open_book(folder / "content.xls");
        sheet::Sheet* sinonims = book->find_sheet("Синонимы");
        ASSERT_NE(sinonims, nullptr);
        // A new row just below the used range: the text in column 1, a Windows-1251 synonym in
        // column 2.
        const int row = sinonims->used_range().last_row + 1;
        sinonims->set_cell(row, 1, sheet::Cell::text(cafe));
        sinonims->set_value(row, 2, wb::Value::text("Кафе"));
        // Saved before the stages, so they all start from a book that already holds the text.
        book->save();
        for (std::size_t i = 0; i < book->sheets().size(); ++i)
            if (book->sheets()[i].get() == sinonims) sheet_index = static_cast<int>(i);
    }
    fs::remove(folder / "content.xls.bak");
    // collect, index and build run in turn, and each must succeed.
    const Result collected = run_cli(collect_args(issues()));
    ASSERT_EQ(collected.status, 0) << collected.err;
    const Result indexed = run_cli({"--folder", folder.string(), "--quiet", "index"});
    ASSERT_EQ(indexed.status, 0) << indexed.err;
    const Result built = run_cli({"--folder", folder.string(), "--quiet", "build"});
    ASSERT_EQ(built.status, 0) << built.err;

    auto book = sheet::open_book(folder / "content.xls");
    const sheet::Sheet& sinonims = *book->find_sheet("Синонимы");
    const int row = sinonims.used_range().last_row;
    // The sheet cell keeps the exact UTF-8 text.
    EXPECT_EQ(sinonims.cell(row, 1)->utf8_text(), cafe);
    // The wb::Block view of the same cell is a Windows-1251 rendering, which cannot carry the
    // characters outside that code page.
    EXPECT_EQ(book->worksheet("Синонимы").read_used().text(row, 1), "Caf? G?the \x97 ? ?");
    // Another reader finds the same characters.
    if (std::system("/usr/bin/python3 -c 'import xlrd' >/dev/null 2>&1") != 0) return;
    const fs::path out = folder / "cell.txt";
    // xlrd counts rows and columns from 0, so row - 1 and column 0 name the same cell; its value
    // is written to cell.txt as UTF-8 bytes.
    const std::string cmd =
        "/usr/bin/python3 -c 'import sys, xlrd; b = xlrd.open_workbook(sys.argv[1]); "
        "sys.stdout.buffer.write(b.sheet_by_index(" +
        std::to_string(sheet_index) + ").cell_value(" + std::to_string(row - 1) + ", 0).encode())' '" +
        (folder / "content.xls").string() + "' >'" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(read_file(out), cafe);
}

}  // namespace
}  // namespace ogl

namespace ogl {
namespace {

// Every kind of failure the command line reports, in a folder whose name is
// Cyrillic with a blank: standard error holds each failure once, its paths as
// readable UTF-8, and nothing else.
TEST(CliFailures, CyrillicFolderPrintsEachFailureOnceAndReadable) {
    // One scenario: how the folder is spoiled, the arguments, the expected status and the exact
    // text on err.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> prepare;  // on the folder, a copy of the sample archive
        std::vector<std::string> args;                 // after --folder DIR --quiet; "@" is the folder
        int status;
        std::string err;  // Windows-1251 program text; "@" is the folder
    };
    // Removing content.xls makes every stage that opens it fail.
    const auto no_content = [](const fs::path& f) { fs::remove(f / "content.xls"); };
    // A plain file in place of the bookmarks folder blocks its creation.
    const auto no_bookmarks = [](const fs::path& f) {
        fs::remove_all(f / "bookmarks");
        write_file_atomic(f / "bookmarks", "not a folder");
    };
    const auto nothing = [](const fs::path&) {};
    // Most failures end with status 1. In the bookmarks case the message is printed but the status
    // stays 0, so index goes on without that folder. Details such as paths or reasons sit indented
    // on a second line.
    const std::vector<Case> cases = {
        {"index without content.xls",
         no_content,
         {"index"},
         1,
         "Не могу открыть книгу!\n  @/content.xls: Файл не найден\n"},
        {"build without content.xls",
         no_content,
         {"build"},
         1,
         "Не могу открыть книгу!\n  @/content.xls: Файл не найден\n"},
        {"collect of a missing issue workbook",
         nothing,
         {"collect", "@/issues/нет.xls"},
         1,
         "Не могу открыть книгу!\n  @/issues/нет.xls: Файл не найден\n"},
        {"check of a missing workbook",
         nothing,
         {"check", "@/проверка.xls"},
         1,
         "Не могу открыть книгу!\n  @/проверка.xls: Файл не найден\n"},
        {"the error log into a missing folder",
         nothing,
         {"--errors", "@/нет/errors.txt", "index"},
         1,
         "Не могу создать файл @/нет/errors.txt: нет такого файла или папки\n"},
        {"bookmarks is a file",
         no_bookmarks,
         {"index"},
         0,
         "Не могу создать папку @/bookmarks\n  часть пути — не папка\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder name is written in Windows-1251 like every literal here and converted, so the
        // path on disk is UTF-8 with a Cyrillic name and a space.
        test::TempFolder scratch(cp1251::to_utf8("архив тест"));
        const fs::path folder = scratch.path();
        fs::copy(fs::path(OGL_SOURCE_DIR) / "examples/archive", folder, fs::copy_options::recursive);
        c.prepare(folder);
        // Puts the folder path in place of each "@", in the arguments and in the expected text
        // alike.
        const auto with_folder = [&](std::string text) {
            for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, folder.string());
            return text;
        };
        std::vector<std::string> args = {"--folder", folder.string(), "--quiet"};
        // Arguments get the same conversion to UTF-8 as the expected text.
        for (const std::string& a : c.args) args.push_back(with_folder(cp1251::to_utf8(a)));
        const Result r = run_cli(args);
        EXPECT_EQ(r.status, c.status);
        // Exact equality: each failure appears once and nothing else is printed, since --quiet
        // silences the statuses.
        EXPECT_EQ(r.err, with_folder(cp1251::to_utf8(c.err)));
    }
}

}  // namespace
}  // namespace ogl
