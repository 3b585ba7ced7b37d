// One archive, one writer at a time: the lock every stage that writes into
// the archive folder holds for its whole run, and the spreadsheet program's
// own lock files beside a workbook, which say that an editor has it open.
//
// The lock is the file ".oglavlenie/lock" of the archive folder. It is made in
// one step (written aside, then linked to its name, which fails when a lock is
// there, also on a folder shared over the network) and says who holds it: the
// user, the computer, the process (its id, its start and the computer's boot),
// the program, the stage and the time it began. While a stage runs, the lock
// file's time is renewed every minute. A lock is stale, and the next stage
// takes it over by itself, when its process is gone on the same computer (a
// stage killed with kill -9, a computer restarted since), or, for a lock of
// another computer, when its time has not been renewed for kForeignStaleAge.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace ogl {

// The stages that write into the archive folder.
enum class Stage { Collect, Index, Build, Publish, Check, Restore };

// "collect", "index", ...: the stage as the lock and the backups name it.
const char* stage_id(Stage stage);
// "сборка content.xls", "индексирование", ...: what "идёт ..." says.
const char* stage_activity(Stage stage);
// The stage of an id, or nothing.
std::optional<Stage> stage_of_id(std::string_view id);

// Who holds a lock, as its file says.
struct LockHolder {
    std::string program;
    std::string stage;  // stage_id
    std::string user;
    std::string host;
    long pid = 0;
    std::string boot_id;
    std::string process_start;  // the process's start in the computer's ticks since boot
    std::int64_t started = 0;   // seconds since the epoch
    std::string token;          // tells this lock from any other
};

class ArchiveLock {
public:
    // How long the lock of another computer stays valid without its renewal.
    static constexpr std::chrono::minutes kForeignStaleAge{30};
    // How often a held lock's time is renewed.
    static constexpr std::chrono::seconds kRenewal{60};

    // Takes the lock of `folder` for `stage` of `program`, taking over a stale
    // one. Throws StageError "Архив занят: идёт индексирование, пользователь
    // ..., компьютер ..., с 10:42" (the process in its detail) when another
    // stage holds it, or "Не могу занять архив ..." when the lock cannot be made.
    ArchiveLock(const std::filesystem::path& folder, Stage stage, std::string program);
    // Removes the lock file, if it is still this one's.
    ~ArchiveLock();
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;

    // folder/.oglavlenie/lock.
    static std::filesystem::path file(const std::filesystem::path& folder);
    // The holder a lock file names; nothing when it cannot be read.
    static std::optional<LockHolder> read_holder(const std::filesystem::path& lock_file);
    // Whether a holder's lock may be taken over: its process is gone on this
    // computer, or it is another computer's and `age` exceeds kForeignStaleAge.
    static bool is_stale(const LockHolder& holder, std::chrono::seconds age);
    // "Архив занят: идёт индексирование, пользователь ..., компьютер ..., с 10:42".
    static std::string busy_message(const LockHolder& holder);

    const LockHolder& holder() const { return me_; }

private:
    struct Renewal;
    std::filesystem::path file_;
    LockHolder me_;
    std::unique_ptr<Renewal> renewal_;
};

// The spreadsheet program's own sign that a workbook is open there: a lock
// file of LibreOffice (".~lock.<name>#", its comma-separated fields naming
// the user, the computer and the time) or an owner file of Excel ("~$<name>",
// holding the user's name) beside it. Returns who has it open ("пользователь
// ..., компьютер ..., с 17.12.2026 10:42"), or nothing.
std::optional<std::string> open_in_spreadsheet_program(const std::filesystem::path& workbook);

}  // namespace ogl
