// The archive's lock and the spreadsheet program's lock files.
#include "session/archive_lock.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <ctime>

#include "common/cp1251.h"
#include "common/lines.h"
#include "session/session.h"
#include "temp_folder.h"

namespace ogl {
namespace {

namespace fs = std::filesystem;

// The buffer is zeroed and gethostname gets one byte less than its size, so the result stays
// NUL-terminated even if the name is truncated.
std::string this_host() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// A lock file as another program would have left it.
void plant_lock(const fs::path& folder, const std::string& host, long pid, std::int64_t started,
                const std::string& user = "ivan", const std::string& stage = "index") {
    // The lock file lives in .oglavlenie, so that folder must exist before save().
    fs::create_directories(folder / ".oglavlenie");
    LineList lines;
    lines.add("program=oglavlenie");
    lines.add("stage=" + stage);
    lines.add("user=" + user);
    lines.add("host=" + host);
    lines.add("pid=" + std::to_string(pid));
    lines.add("started=" + std::to_string(started));
    // The marker token lets a test see later that a live lock was left untouched rather than
    // rewritten.
    lines.add("token=planted");
    lines.save(ArchiveLock::file(folder));
}

// Moves the file's modification time back. The two far-away cases differ only in this age, and
// that alone decides whether the lock counts as stale.
void age_file(const fs::path& file, std::chrono::minutes by) {
    fs::last_write_time(file, fs::last_write_time(file) - by);
}

// A process id that surely belongs to no process: a child that has ended.
long dead_pid() {
    const pid_t child = ::fork();
    // The child exits at once and the parent reaps it with waitpid, so no zombie keeps the id
    // alive.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Returns the StageError text if the lock is refused, or "" if it was taken. In the latter case
// the lock is released at the end of the try block, so the lock file is gone afterwards.
std::string busy_text(const fs::path& folder, Stage stage) {
    try {
        ArchiveLock lock(folder, stage, "test");
    } catch (const StageError& e) {
        return e.what();
    }
    return {};
}

TEST(ArchiveLock, HeldForTheRunAndGoneAfterIt) {
    test::TempFolder folder;
    {
        ArchiveLock lock(folder.path(), Stage::Collect, "oglavlenie-cli");
        ASSERT_TRUE(fs::exists(ArchiveLock::file(folder.path())));
        const auto holder = ArchiveLock::read_holder(ArchiveLock::file(folder.path()));
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->stage, "collect");
        EXPECT_EQ(holder->program, "oglavlenie-cli");
        EXPECT_EQ(holder->pid, static_cast<long>(::getpid()));
        // The holder's host is stored in Windows-1251, so the UTF-8 host name is converted before
        // comparing.
        EXPECT_EQ(holder->host, cp1251::from_utf8(this_host()));
        // A second stage, here in the same program, is kept out and told by whom.
        const std::string busy = busy_text(folder.path(), Stage::Index);
        // The refusal names the stage that holds the lock (Collect, "сборка content.xls"), not the
        // one asking (Index).
        EXPECT_EQ(busy.rfind("Архив занят: идёт сборка content.xls, пользователь ", 0), 0u) << busy;
        EXPECT_NE(busy.find(", компьютер " + cp1251::from_utf8(this_host()) + ", с "), std::string::npos) << busy;
    }
    // Leaving the scope runs the destructor, which deletes the lock file.
    EXPECT_FALSE(fs::exists(ArchiveLock::file(folder.path())));
    // Nothing else is left in the folder.
    EXPECT_TRUE(fs::is_empty(folder.path() / ".oglavlenie"));
}

TEST(ArchiveLock, StaleLocksAreTakenOverLiveOnesAreNot) {
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    struct Case {
        const char* what;
        std::string host;
        long pid;
        std::chrono::minutes age;
        bool taken_over;
    };
    const Case cases[] = {
        {"its process is gone on this computer", this_host(), dead_pid(), std::chrono::minutes(0), true},
        {"its process runs on this computer", this_host(), static_cast<long>(::getppid()), std::chrono::minutes(0),
         false},
        {"another computer's, renewed lately", "far-away-pc", 1, std::chrono::minutes(5), false},
        {"another computer's, not renewed for long", "far-away-pc", 1, std::chrono::minutes(45), true},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        // Every case starts ten minutes ago; only the host, the pid and the file age vary between
        // them.
        plant_lock(folder.path(), c.host, c.pid, now - 600);
        age_file(ArchiveLock::file(folder.path()), c.age);
        const std::string busy = busy_text(folder.path(), Stage::Build);
        if (c.taken_over) {
            EXPECT_EQ(busy, "") << c.what;
            // A taken-over lock disappears once busy_text's own lock is released.
            EXPECT_FALSE(fs::exists(ArchiveLock::file(folder.path()))) << c.what;
        } else {
            EXPECT_EQ(busy.rfind("Архив занят: идёт индексирование, пользователь ivan, компьютер ", 0), 0u)
                << c.what << ": " << busy;
            // The lock of the other stage stays as it was.
            EXPECT_EQ(ArchiveLock::read_holder(ArchiveLock::file(folder.path()))->token, "planted") << c.what;
        }
    }
}

// A stage killed with kill -9 holds its lock no longer: the next one takes
// it over by itself.
TEST(ArchiveLock, AProcessKilledLeavesALockTheNextStageTakesOver) {
    test::TempFolder folder;
    // The pipe makes the parent wait until the child really holds the lock before probing it.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The child never reaches the end of this scope. SIGKILL skips the destructor, so the lock
        // file stays behind with the child's pid.
        ArchiveLock lock(folder.path(), Stage::Publish, "child");
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    // While the child lives, an Index stage is refused, and the refusal names the child's Publish
    // stage.
    EXPECT_NE(busy_text(folder.path(), Stage::Index).find("идёт вставка закладок и публикация"), std::string::npos);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The killed child leaves the file in place; only the next stage clears it.
    EXPECT_TRUE(fs::exists(ArchiveLock::file(folder.path())));
    // The holder's pid is now dead on this same host, so the lock is taken over at once, with no
    // wait for ageing.
    EXPECT_EQ(busy_text(folder.path(), Stage::Index), "");
}

TEST(SpreadsheetLockFiles, NameWhoHasTheWorkbookOpen) {
    struct Case {
        const char* what;
        std::string file;
        std::string bytes;
        std::optional<std::string> who;
    };
    const std::string excel_owner = std::string(1, '\x04') + "Ivan" + std::string(49, ' ');
    // The "~$ntent.xls" case checks that an owner file whose name keeps only the tail of
    // "content.xls" is still matched. A lock file for another workbook must yield no one
    // (nullopt).
    const Case cases[] = {
        {"LibreOffice, with the user's full name", ".~lock.content.xls#",
         "Иван Петров,ivan,pc-7,17.12.2026 10:42,file:///home/ivan/.config/libreoffice/4;",
         "пользователь Иван Петров (ivan), компьютер pc-7, с 17.12.2026 10:42"},
        {"LibreOffice, no full name, an escaped comma", ".~lock.content.xls#",
         ",ivan,pc\\,7,17.12.2026 10:42,file:///x;", "пользователь ivan, компьютер pc,7, с 17.12.2026 10:42"},
        {"LibreOffice, empty lock file", ".~lock.content.xls#", "", "пользователь неизвестен"},
        {"Excel's owner file", "~$content.xls", excel_owner, "пользователь Ivan"},
        {"Excel's owner file of a long name", "~$ntent.xls", excel_owner, "пользователь Ivan"},
        {"another workbook's lock", ".~lock.other.xls#", ",ivan,pc,1.1.2026 10:00,x;", std::nullopt},
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        // LibreOffice writes its lock files in UTF-8; the literals here are Windows-1251.
        write_file_atomic(folder.path() / c.file, cp1251::to_utf8(c.bytes));
        EXPECT_EQ(open_in_spreadsheet_program(folder.path() / "content.xls"), c.who) << c.what;
    }
}

}  // namespace
}  // namespace ogl
