// Nothing an editor does loses work: stages of two programs on one archive,
// a stage killed half-way, the spreadsheet program's lock files, a save that
// cannot complete, the kept versions and their restore, and collect --update.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <random>
#include <set>

#include "common/cp1251.h"
#include "common/lines.h"
#include "run_cli.h"
#include "session/archive_lock.h"
#include "session/backups.h"
#include "spreadsheet/engine.h"
#include "temp_folder.h"
#include "workbook/layout.h"

namespace ogl {
namespace {

namespace fs = std::filesystem;
using test::run_cli;
using test::utf8;

// The issues "Содержание" of a workbook holds, and its rows (texts of A..H).
struct Contents {
    std::set<std::string> issues;
    std::vector<std::vector<std::string>> rows;
};

Contents contents_of(const fs::path& workbook) {
    Contents out;
    const auto book = sheet::open_book(workbook);
    const wb::Block block = book->worksheet(layout::kContents).read_used();
    for (int r = 2; r <= block.rows(); ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= 8; ++c) row.push_back(c <= block.cols() ? block.text(r, c) : std::string());
        if (row[3].empty() && row[5].empty() && row[6].empty()) continue;
        out.issues.insert(layout::issue_key(row[6], row[5]));
        out.rows.push_back(std::move(row));
    }
    return out;
}

// A run of the command line in a process of its own, started now.
class Child {
public:
    Child(const fs::path& err_file, std::vector<std::string> args) : err_file_(err_file) {
        pid_ = ::fork();
        if (pid_ == 0) {
            const test::CliResult r = run_cli(std::move(args));
            write_file_atomic(err_file_, r.err);
            ::_exit(r.status);
        }
    }
    // The exit status; -1 when killed.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void kill() { ::kill(pid_, SIGKILL); }
    std::string err() const { return fs::exists(err_file_) ? read_file(err_file_) : std::string(); }

private:
    fs::path err_file_;
    pid_t pid_;
};

class ArchiveSafety : public ::testing::Test {
public:
    ArchiveSafety() : folder(scratch.path() / "archive") {
        fs::copy(fs::path(OGL_SOURCE_DIR) / "examples/archive", folder, fs::copy_options::recursive);
        for (const auto& e : fs::directory_iterator(folder / "issues")) issue_books.push_back(e.path().string());
        std::sort(issue_books.begin(), issue_books.end());
        // The archive as after a collect of all its issues, with no copies yet.
        const test::CliResult r = run_cli(collect(issue_books));
        if (r.status != 0) ADD_FAILURE() << r.err;
        fs::remove(folder / "content.xls.bak");
        fs::remove_all(folder / ".oglavlenie");
    }

    // Empties the author index of content.xls, so that an index has
    // something to save.
    void empty_author_index() const {
        const auto book = sheet::open_book(folder / "content.xls");
        book->worksheet(layout::kAuthors).clear();
        book->save();
    }

    std::vector<std::string> args(std::vector<std::string> command) const {
        std::vector<std::string> a = {"--folder", folder.string(), "--quiet"};
        a.insert(a.end(), command.begin(), command.end());
        return a;
    }
    std::vector<std::string> collect(const std::vector<std::string>& books, bool update = false) const {
        std::vector<std::string> command = {"collect", "--interpolate"};
        if (update) command.push_back("--update");
        command.insert(command.end(), books.begin(), books.end());
        return args(command);
    }

    test::TempFolder scratch;
    fs::path folder;
    std::vector<std::string> issue_books;
};

// collect of all issues but one and index started together, many rounds:
// never both report success with the collect's work lost, and the one kept
// out says why.
TEST_F(ArchiveSafety, TwoStagesStartedTogetherNeverLoseEachOthersWork) {
    const std::string original = read_file(folder / "content.xls");
    std::vector<std::string> all_but_one(issue_books.begin(), issue_books.end() - 1);
    const std::string left_out = layout::issue_key("1995", "06");
    ASSERT_EQ(fs::path(issue_books.back()).stem(), left_out);
    ASSERT_TRUE(contents_of(folder / "content.xls").issues.count(left_out));

    int kept_out = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        write_file_atomic(folder / "content.xls", original);
        fs::remove(folder / "content.xls.bak");
        Child collecting(scratch.path() / "collect.err", collect(all_but_one));
        Child indexing(scratch.path() / "index.err", args({"index"}));
        const int collected = collecting.wait();
        const int indexed = indexing.wait();
        const Contents after = contents_of(folder / "content.xls");
        if (collected == 0) {
            EXPECT_FALSE(after.issues.count(left_out)) << "the collect reported success, but its work is gone";
        } else {
            EXPECT_EQ(collected, 1);
            EXPECT_NE(collecting.err().find(utf8("Архив занят: идёт индексирование")), std::string::npos)
                << collecting.err();
            ++kept_out;
        }
        if (indexed != 0) {
            EXPECT_EQ(indexed, 1);
            EXPECT_NE(indexing.err().find(utf8("Архив занят: идёт сборка content.xls")), std::string::npos)
                << indexing.err();
            ++kept_out;
        }
        EXPECT_FALSE(fs::exists(ArchiveLock::file(folder)));
    }
    RecordProperty("kept_out", kept_out);
}

// A stage killed with kill -9 at any moment: the next run of it goes through
// on its own, and content.xls is one whole version or the other.
TEST_F(ArchiveSafety, AStageKilledAtAnyMomentLeavesAWholeWorkbookAndNoLockInTheWay) {
    const std::string original = read_file(folder / "content.xls");
    const std::vector<std::vector<std::string>> stages = {collect(issue_books), args({"index"}), args({"build"})};
    std::mt19937 random(20261217);
    for (int round = 0; round < 9; ++round) {
        const auto& stage = stages[static_cast<std::size_t>(round) % stages.size()];
        SCOPED_TRACE(stage[3]);
        Child run(scratch.path() / "killed.err", stage);
        ::usleep(static_cast<useconds_t>(random() % 150000));
        run.kill();
        run.wait();
        EXPECT_NO_THROW(contents_of(folder / "content.xls"));
        const test::CliResult again = run_cli(stage);
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_FALSE(fs::exists(ArchiveLock::file(folder)));
    }
    // Only the workbook, its copy and the program's hidden folder: no
    // half-written files stay behind.
    for (const auto& e : fs::directory_iterator(folder)) EXPECT_EQ(e.path().extension() == ".tmp", false) << e.path();
    (void)original;
}

TEST_F(ArchiveSafety, TheSpreadsheetProgramsLockFileStopsTheStagesThatSave) {
    const std::string original = read_file(folder / "content.xls");
    // LibreOffice's lock file, in UTF-8.
    write_file_atomic(folder / ".~lock.content.xls#",
                      cp1251::to_utf8("Мария Иванова,maria,editor-pc,17.12.2026 10:42,file:///home/maria;"));
    for (const auto& stage : {collect(issue_books), args({"index"})}) {
        const test::CliResult r = run_cli(stage);
        EXPECT_EQ(r.status, 1) << stage[3];
        EXPECT_NE(r.err.find(utf8("Файл content.xls открыт в редакторе таблиц: пользователь Мария Иванова (maria), "
                                  "компьютер editor-pc, с 17.12.2026 10:42")),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(utf8("Сохраните его там и закройте")), std::string::npos) << r.err;
        EXPECT_EQ(read_file(folder / "content.xls"), original);
        EXPECT_FALSE(fs::exists(backups_folder(folder)) && !fs::is_empty(backups_folder(folder)));
    }
    // Stages that only read the workbook go on.
    EXPECT_EQ(run_cli(args({"build"})).status, 0);
    // A lock file left behind by a crash: the option goes on.
    const test::CliResult forced = run_cli(args({"--ignore-spreadsheet-lock", "index"}));
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_NE(read_file(folder / "content.xls"), original);
}

TEST_F(ArchiveSafety, SavingKeepsModeAndGroupOfTheWorkbookAndItsCopy) {
    const fs::path book = folder / "content.xls";
    // The editorial team's group, where this user may give the file to one.
    gid_t group = ::getegid();
    for (gid_t gid : {gid_t{100}, gid_t{65534}})
        if (gid != group && ::chown(book.c_str(), static_cast<uid_t>(-1), gid) == 0) {
            group = gid;
            break;
        }
    ASSERT_EQ(::chmod(book.c_str(), 0640), 0);
    for (int run = 0; run < 2; ++run) {  // the second time, the copy exists already
        if (run > 0) empty_author_index();
        const test::CliResult r = run_cli(args({"index"}));
        ASSERT_EQ(r.status, 0) << r.err;
        for (const fs::path& p : {book, fs::path(book.string() + ".bak")}) {
            struct stat st {};
            ASSERT_EQ(::stat(p.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u) << p;
            EXPECT_EQ(st.st_gid, group) << p;
        }
    }
}

TEST_F(ArchiveSafety, AFullDiskLeavesTheWorkbookAndItsCopyAsTheyWere) {
    ASSERT_EQ(run_cli(args({"index"})).status, 0);  // a .bak to keep
    empty_author_index();
    const std::string book = read_file(folder / "content.xls");
    const std::string bak = read_file(folder / "content.xls.bak");
    const pid_t child = ::fork();
    if (child == 0) {
        // Files may grow no larger than half the workbook.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlim_t half = book.size() / 2;
        const rlimit lim{half, half};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        ::_exit(run_cli(args({"index"})).status);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(read_file(folder / "content.xls"), book);
    EXPECT_EQ(read_file(folder / "content.xls.bak"), bak);
    EXPECT_FALSE(fs::exists(ArchiveLock::file(folder)));
}

// A stage run again on unchanged data has nothing to save: the workbook, its
// .bak and the kept versions stay as they were, and no version is pushed out
// of the kept ones by a copy of the same file. A change is saved as ever.
TEST_F(ArchiveSafety, ARunThatChangesNothingWritesNothing) {
    const fs::path book = folder / "content.xls", bak = folder / "content.xls.bak";
    ASSERT_EQ(run_cli(args({"index"})).status, 0);
    ASSERT_EQ(run_cli(args({"build"})).status, 0);
    empty_author_index();
    ASSERT_EQ(run_cli(args({"index"})).status, 0);
    const auto backups = list_backups(folder).size();
    const std::string saved = read_file(book), previous = read_file(bak);
    struct stat before {
    }, bak_before{};
    ASSERT_EQ(::stat(book.c_str(), &before), 0);
    ASSERT_EQ(::stat(bak.c_str(), &bak_before), 0);
    const std::string page = read_file(folder / "all_authors.htm");
    struct stat page_before {};
    ASSERT_EQ(::stat((folder / "all_authors.htm").c_str(), &page_before), 0);

    ASSERT_EQ(run_cli(args({"index"})).status, 0);
    ASSERT_EQ(run_cli(args({"build"})).status, 0);
    struct stat after {
    }, bak_after{}, page_after{};
    ASSERT_EQ(::stat(book.c_str(), &after), 0);
    ASSERT_EQ(::stat(bak.c_str(), &bak_after), 0);
    ASSERT_EQ(::stat((folder / "all_authors.htm").c_str(), &page_after), 0);
    EXPECT_EQ(read_file(book), saved);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(read_file(bak), previous);
    EXPECT_EQ(bak_after.st_ino, bak_before.st_ino);
    EXPECT_EQ(list_backups(folder).size(), backups);
    EXPECT_EQ(read_file(folder / "all_authors.htm"), page);
    EXPECT_EQ(page_after.st_ino, page_before.st_ino);

    // A change: saved, the version before it kept twice over.
    empty_author_index();
    const std::string spoiled = read_file(book);
    ASSERT_EQ(run_cli(args({"index"})).status, 0);
    EXPECT_EQ(read_file(book), saved);
    EXPECT_EQ(read_file(bak), spoiled);
    ASSERT_EQ(list_backups(folder).size(), backups + 1);
    EXPECT_EQ(read_file(list_backups(folder)[0].file), spoiled);
}

// Every save keeps the version it replaced; restore puts one back and is
// itself undone the same way.
TEST_F(ArchiveSafety, BackupsAreListedAndRestored) {
    const std::string original = read_file(folder / "content.xls");
    const Contents before = contents_of(folder / "content.xls");
    ASSERT_EQ(run_cli(collect({issue_books.front()})).status, 0);  // one issue left
    ASSERT_EQ(run_cli(args({"index"})).status, 0);
    const std::string indexed = read_file(folder / "content.xls");

    const test::CliResult listed = run_cli(args({"backups"}));
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Newest first: what index replaced (one issue), then what collect replaced.
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = listed.out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(listed.out.substr(at, end - at));
    ASSERT_EQ(lines.size(), 3u) << listed.out;
    const Contents one = contents_of(folder / "content.xls");
    EXPECT_NE(lines[1].find("\tindex\t1\t" + std::to_string(one.rows.size()) + "\t"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("\tcollect\t" + std::to_string(before.issues.size()) + "\t" +
                            std::to_string(before.rows.size()) + "\t"),
              std::string::npos)
        << lines[2];
    EXPECT_EQ(read_file(list_backups(folder)[1].file), original);

    const test::CliResult restored = run_cli(args({"restore", "2"}));
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_EQ(read_file(folder / "content.xls"), original);
    // The restore is undone like any save: the file it replaced is the newest version.
    EXPECT_EQ(list_backups(folder).size(), 3u);
    EXPECT_EQ(list_backups(folder)[0].stage, "restore");
    EXPECT_EQ(read_file(list_backups(folder)[0].file), indexed);

    const test::CliResult wrong = run_cli(args({"restore", "9"}));
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find(utf8("Нет резервной копии с номером 9")), std::string::npos) << wrong.err;
    EXPECT_EQ(read_file(folder / "content.xls"), original);
}

TEST_F(ArchiveSafety, OldVersionsGoBeyondThirtyAndThirtyDays) {
    const fs::path kept = backups_folder(folder);
    fs::create_directories(kept);
    // 40 versions a day apart, the newest today.
    const auto now = std::chrono::system_clock::now();
    for (int day = 0; day < 40; ++day) {
        const std::time_t t = std::chrono::system_clock::to_time_t(now - std::chrono::hours(24 * day + 1));
        std::tm local{};
        ::localtime_r(&t, &local);
        char name[64];
        std::strftime(name, sizeof name, "%Y%m%d-%H%M%S.000-index.xls", &local);
        write_file_atomic(kept / name, "x");
    }
    write_file_atomic(kept / "notes.txt", "not a version");
    prune_backups(folder);
    EXPECT_EQ(list_backups(folder).size(), 30u);
    EXPECT_TRUE(fs::exists(kept / "notes.txt"));
}

// collect --update of one changed issue workbook gives the "Содержание" that a
// full collect of all of them gives.
TEST_F(ArchiveSafety, UpdateReplacesOnlyTheIssuesOfTheGivenWorkbooks) {
    ASSERT_EQ(run_cli(collect(issue_books)).status, 0);
    const std::string collected = read_file(folder / "content.xls");
    // One issue workbook is corrected: a title changed, a row gone.
    const std::string changed = issue_books[2];
    {
        const auto book = sheet::open_book(changed);
        wb::Worksheet& sheet = book->worksheet(layout::kContents);
        wb::Block title(1, 1);
        title.set_text(1, 1, "Исправленное название");
        sheet.write(3, layout::kColTitle, title);
        sheet.write(4, 1, wb::Block(1, 8));
        book->save();
    }

    const test::CliResult update = run_cli(collect({changed}, true));
    ASSERT_EQ(update.status, 0) << update.err;
    EXPECT_EQ(update.err.find(utf8("будут удалены")), std::string::npos) << update.err;
    const Contents updated = contents_of(folder / "content.xls");

    write_file_atomic(folder / "content.xls", collected);
    ASSERT_EQ(run_cli(collect(issue_books)).status, 0);
    const Contents full = contents_of(folder / "content.xls");
    EXPECT_EQ(updated.issues, full.issues);
    EXPECT_EQ(updated.rows, full.rows);
    EXPECT_NE(updated.rows, contents_of(folder / "content.xls.bak").rows);

    // Without --update the issues not chosen are named before they go.
    const test::CliResult partial = run_cli(collect({issue_books[0], issue_books[1]}));
    ASSERT_EQ(partial.status, 0) << partial.err;
    EXPECT_NE(partial.err.find(utf8("Из content.xls будут удалены номера: 1992_03, 1992_04, 1992_05, 1992_07, "
                                    "1995_01")),
              std::string::npos)
        << partial.err;
    EXPECT_EQ(contents_of(folder / "content.xls").issues, (std::set<std::string>{"1992_01", "1992_02"}));
}

}  // namespace
}  // namespace ogl
