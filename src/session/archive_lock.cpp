/*
 * Guards an archive folder with the lock file .oglavlenie/lock, whose key=value lines name the
 * holding program, stage, user, host, pid, boot id, process start, start time and a random token.
 * The ArchiveLock constructor writes that content aside and hard-links it into place, or creates
 * it exclusively in place. When a lock already exists, it either throws a busy message or takes a
 * stale lock over. A background thread then touches the file's modification time every kRenewal,
 * and the destructor stops the thread and removes the file only while it still carries this token.
 * Separately, open_in_spreadsheet_program reads LibreOffice and Excel lock files to tell who has a
 * workbook open.
 */
#include "session/archive_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <mutex>
#include <random>
#include <thread>

#include "common/cp1251.h"
#include "common/format.h"
#include "common/lines.h"
#include "common/os_error.h"
#include "session/session.h"

namespace ogl {

namespace {

// One row per stage: the id written as the lock's stage= value, and the activity text shown in the
// busy message.
struct StageName {
    Stage stage;
    const char* id;
    const char* activity;
};

constexpr StageName kStages[] = {
    {Stage::Collect, "collect", "сборка content.xls"},    {Stage::Index, "index", "индексирование"},
    {Stage::Build, "build", "создание файлов навигации"}, {Stage::Publish, "publish", "вставка закладок и публикация"},
    {Stage::Check, "check", "проверка оглавления"},       {Stage::Restore, "restore", "восстановление content.xls"},
};

// Text up to the first CR or LF. An unreadable file gives an empty string.
std::string first_line(const std::filesystem::path& file) {
    try {
        std::string text = read_file(file);
        const std::size_t end = text.find_first_of("\r\n");
        return end == std::string::npos ? text : text.substr(0, end);
    } catch (const FileReadError&) {
        return {};
    }
}

std::string host_name() {
    char name[256] = {};
    // The buffer starts zeroed and one byte is held back, so the name always ends in a zero. A
    // failure gives "?".
    if (::gethostname(name, sizeof name - 1) != 0) return "?";
    return cp1251::from_utf8(name);
}

std::string user_name() {
    // The password entry of the effective user comes first, then USER, then the bare numeric uid.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return cp1251::from_utf8(pw->pw_name);
    if (const char* user = std::getenv("USER")) return cp1251::from_utf8(user);
    return std::to_string(::geteuid());
}

// Changes with every boot of the computer. is_stale uses it to tell a lock left from before a
// restart.
std::string boot_id() { return first_line("/proc/sys/kernel/random/boot_id"); }

// The 22nd field of /proc/<pid>/stat: when the process started, in ticks
// since the computer's boot; tells a process from a later one of the same id.
std::string process_start(long pid) {
    const std::string stat = first_line("/proc/" + std::to_string(pid) + "/stat");
    // The last ')' is searched because the command name inside the parentheses may itself hold
    // spaces or parentheses.
    std::size_t at = stat.rfind(')');
    if (at == std::string::npos) return {};
    // Fields from the third on follow the command's closing parenthesis.
    for (int field = 2; field < 22; ++field) {
        // After k finds, at is the space before field k+2, so the 20 finds stop at the space
        // before field 22.
        at = stat.find(' ', at + 1);
        if (at == std::string::npos) return {};
    }
    const std::size_t end = stat.find(' ', at + 1);
    return stat.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

std::string new_token() {
    std::random_device random;
    char text[33];
    // Four 32-bit values as eight hex digits each make 32 characters, plus the terminating zero
    // for the 33-byte buffer.
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", random(), random(), random(), random());
    return text;
}

std::string serialize(const LockHolder& h) {
    LineList lines;
    lines.add("program=" + h.program);
    lines.add("stage=" + h.stage);
    lines.add("user=" + h.user);
    lines.add("host=" + h.host);
    lines.add("pid=" + std::to_string(h.pid));
    lines.add("boot_id=" + h.boot_id);
    lines.add("process_start=" + h.process_start);
    lines.add("started=" + std::to_string(h.started));
    // The token comes last, and parse rejects a lock without one, so a lock caught half-written
    // reads as incomplete.
    lines.add("token=" + h.token);
    return lines.text();
}

// Lines without '=' and unknown keys are ignored. A pid or started value that is not a number
// makes the whole lock unreadable.
std::optional<LockHolder> parse(const std::string& text) {
    LockHolder h;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Tolerates CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        try {
            if (key == "program")
                h.program = value;
            else if (key == "stage")
                h.stage = value;
            else if (key == "user")
                h.user = value;
            else if (key == "host")
                h.host = value;
            else if (key == "pid")
                h.pid = std::stol(value);
            else if (key == "boot_id")
                h.boot_id = value;
            else if (key == "process_start")
                h.process_start = value;
            else if (key == "started")
                h.started = std::stoll(value);
            else if (key == "token")
                h.token = value;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    // A lock being written by a computer without hard links may be caught
    // half-way; without its token it is not read yet.
    if (h.token.empty()) return std::nullopt;
    return h;
}

// "10:42" today, "16.12.2026 10:42" on another day.
std::string when_text(std::int64_t seconds) {
    // The day is compared by year and day-of-year in local time.
    const std::time_t t = static_cast<std::time_t>(seconds);
    const std::time_t now = std::time(nullptr);
    std::tm then{}, today{};
    ::localtime_r(&t, &then);
    ::localtime_r(&now, &today);
    char text[32];
    if (then.tm_year == today.tm_year && then.tm_yday == today.tm_yday)
        std::strftime(text, sizeof text, "%H:%M", &then);
    else
        std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &then);
    return text;
}

std::chrono::seconds age_of(const std::filesystem::path& file) {
    struct stat st {};
    // The age is counted from the modification time, which the renewal thread refreshes. A failed
    // stat or a future time counts as age 0.
    if (::stat(file.c_str(), &st) != 0) return std::chrono::seconds(0);
    const std::int64_t age = static_cast<std::int64_t>(std::time(nullptr)) - static_cast<std::int64_t>(st.st_mtime);
    return std::chrono::seconds(age < 0 ? 0 : age);
}

[[noreturn]] void cannot_lock(const std::filesystem::path& file, int err) {
    throw StageError("Не могу занять архив: не создаётся файл блокировки " + cp1251::path_text(file),
                     os_error_text(err));
}

// Writes a new file that did not exist; false with errno when it did.
bool write_new_file(const std::filesystem::path& file, const std::string& bytes) {
    // O_EXCL makes the open fail with EEXIST when the file is there, so only one creator wins.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(file.c_str());
        // errno is restored from the write, since close and unlink may change it. A short write
        // that set no error reports EIO.
        errno = err ? err : EIO;
    }
    return ok;
}

}  // namespace

// A stage missing from kStages gives "?"; stage_activity does the same.
const char* stage_id(Stage stage) {
    for (const auto& s : kStages)
        if (s.stage == stage) return s.id;
    return "?";
}

const char* stage_activity(Stage stage) {
    for (const auto& s : kStages)
        if (s.stage == stage) return s.activity;
    return "?";
}

std::optional<Stage> stage_of_id(std::string_view id) {
    for (const auto& s : kStages)
        if (id == s.id) return s.stage;
    return std::nullopt;
}

// ---------------------------------------------------------------- the lock

struct ArchiveLock::Renewal {
    // The mutex and condition variable let the destructor wake the renewal thread at once instead
    // of waiting out kRenewal.
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

std::filesystem::path ArchiveLock::file(const std::filesystem::path& folder) { return folder / ".oglavlenie" / "lock"; }

std::optional<LockHolder> ArchiveLock::read_holder(const std::filesystem::path& lock_file) {
    try {
        return parse(read_file(lock_file));
    } catch (const FileReadError&) {
        return std::nullopt;
    }
}

bool ArchiveLock::is_stale(const LockHolder& holder, std::chrono::seconds age) {
    // On another host, the pid and boot id cannot be checked here, so only the age of the file
    // decides.
    if (holder.host != host_name()) return age > kForeignStaleAge;
    if (!holder.boot_id.empty() && holder.boot_id != boot_id()) return true;  // restarted since
    if (holder.pid <= 0) return true;
    // Only ESRCH means no such process. EPERM means it exists under another user, so the lock
    // stands.
    if (::kill(static_cast<pid_t>(holder.pid), 0) != 0 && errno == ESRCH) return true;
    // The same id, but a later process.
    if (!holder.process_start.empty() && process_start(holder.pid) != holder.process_start) return true;
    return false;
}

std::string ArchiveLock::busy_message(const LockHolder& holder) {
    const auto stage = stage_of_id(holder.stage);
    // An unknown stage id is shown as written in the lock.
    return "Архив занят: идёт " + std::string(stage ? stage_activity(*stage) : holder.stage.c_str()) +
           ", пользователь " + holder.user + ", компьютер " + holder.host + ", с " + when_text(holder.started);
}

ArchiveLock::ArchiveLock(const std::filesystem::path& folder, Stage stage, std::string program) : file_(file(folder)) {
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    // Failing to make the .oglavlenie folder is reported as a failure to create the lock.
    if (ec) cannot_lock(file_, ec.value());

    me_.program = cp1251::from_utf8(program);
    me_.stage = stage_id(stage);
    me_.user = user_name();
    me_.host = host_name();
    me_.pid = static_cast<long>(::getpid());
    me_.boot_id = boot_id();
    me_.process_start = process_start(me_.pid);
    me_.started = static_cast<std::int64_t>(std::time(nullptr));
    me_.token = new_token();
    const std::string content = serialize(me_);

    // Each attempt either takes the lock, throws, or retries after a stale lock was removed or
    // vanished. After 20 attempts, the check below decides.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The whole lock is written aside and linked to its name in one step:
        // no other program ever reads half a lock, and of two programs
        // linking at once exactly one succeeds.
        const std::filesystem::path aside = file_.string() + "." + me_.token + ".new";
        if (!write_new_file(aside, content)) cannot_lock(file_, errno);
        const int linked = ::link(aside.c_str(), file_.c_str());
        int err = errno;
        ::unlink(aside.c_str());
        // A link failure other than EEXIST, as on a file system without hard links, falls back to
        // an exclusive create in place.
        if (linked != 0 && err != EEXIST) {
            // A folder without hard links: made exclusively in place.
            if (write_new_file(file_, content)) break;
            err = errno;
        } else if (linked == 0) {
            break;
        }
        if (err != EEXIST) cannot_lock(file_, err);

        const std::optional<LockHolder> holder = read_holder(file_);
        const std::chrono::seconds age = age_of(file_);
        if (!holder) {
            std::error_code gone;
            // The lock vanished between the link and the read, so the next attempt may take it.
            if (!std::filesystem::exists(file_, gone)) continue;  // let go meanwhile
            // Being written, or unreadable for good: the latter is stale.
            if (age < std::chrono::seconds(10)) {
                // A young unreadable lock may still be being written, so the wait is short. Past
                // 10 s it falls through and is taken over as stale.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                continue;
            }
        } else if (!is_stale(*holder, age)) {
            throw StageError(busy_message(*holder), "программа " + holder->program + ", процесс " +
                                                        std::to_string(holder->pid) + ", файл блокировки " +
                                                        cp1251::path_text(file_));
        }
        // Take the stale lock over: move it aside under a name of this
        // program's own, and make sure it was the one judged stale (another
        // program may have taken it over in between).
        const std::filesystem::path moved = file_.string() + "." + me_.token + ".stale";
        // The rename moves whatever lock is at the name now. If it fails, another program moved it
        // first, and the attempt repeats.
        if (std::rename(file_.c_str(), moved.c_str()) != 0) continue;
        const std::optional<LockHolder> taken = read_holder(moved);
        // Example: a lock with token X was judged stale, but another program took it over
        // meanwhile with token Y. The moved file holds Y, so same is false and Y is linked back.
        const bool same = holder ? (taken && taken->token == holder->token) : !taken;
        if (!same) (void)::link(moved.c_str(), file_.c_str());  // a fresh lock: put it back
        ::unlink(moved.c_str());
    }
    // Whichever way the loop ended, the lock must now carry this token. Otherwise its holder is
    // reported, or EBUSY when it cannot be read.
    const std::optional<LockHolder> mine = read_holder(file_);
    if (!mine || mine->token != me_.token) {
        if (mine) throw StageError(busy_message(*mine), cp1251::path_text(file_));
        cannot_lock(file_, EBUSY);
    }

    renewal_ = std::make_unique<Renewal>();
    Renewal& r = *renewal_;
    const std::filesystem::path lock = file_;
    // The thread keeps r as a reference, which stays valid because renewal_ lives until the
    // destructor joins the thread. wait_for returns false on each timeout, which touches the file,
    // and true once stop is set.
    r.thread = std::thread([&r, lock] {
        std::unique_lock<std::mutex> hold(r.mutex);
        while (!r.wake.wait_for(hold, kRenewal, [&r] { return r.stop; }))
            (void)::utimensat(AT_FDCWD, lock.c_str(), nullptr, 0);
    });
}

ArchiveLock::~ArchiveLock() {
    if (renewal_) {
        {
            std::lock_guard<std::mutex> hold(renewal_->mutex);
            // stop is set under the mutex so the waiting thread cannot miss it between its check
            // and its wait.
            renewal_->stop = true;
        }
        renewal_->wake.notify_all();
        if (renewal_->thread.joinable()) renewal_->thread.join();
    }
    // Only this program's own lock goes: a lock taken over meanwhile stays.
    if (const auto holder = read_holder(file_); holder && holder->token == me_.token) ::unlink(file_.c_str());
}

// ------------------------------------------- the spreadsheet program's locks

namespace {

// The fields of a LibreOffice lock file: comma-separated, ";" at the end,
// "\" escaping the next character.
std::vector<std::string> lock_fields(const std::string& text) {
    // Starts with one empty field, so text without commas gives one field. Example: "A,a,h,t;"
    // gives A, a, h and t. A backslash at the very end is kept as it is.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            fields.back() += text[++i];
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == ';' || c == '\r' || c == '\n') {
            break;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The user's name in an Excel owner file: a length byte and the name in the
// code page, padded; else the same in UTF-16 further on.
std::string owner_name(const std::string& bytes) {
    if (bytes.empty()) return {};
    // The first byte is taken as the name's length and accepted from 1 to 53 when the file holds
    // that many bytes. Any other case gives an empty name.
    const std::size_t n = static_cast<unsigned char>(bytes[0]);
    if (n > 0 && n < 54 && bytes.size() > n) return bytes.substr(1, n);
    return {};
}

}  // namespace

// Returns who has the workbook open, or nullopt when neither program's lock file is found.
std::optional<std::string> open_in_spreadsheet_program(const std::filesystem::path& workbook) {
    const std::filesystem::path folder = workbook.parent_path();
    const std::string name = workbook.filename().string();
    std::error_code ec;

    const std::filesystem::path office = folder / (".~lock." + name + "#");
    if (std::filesystem::exists(office, ec)) {
        std::string text;
        try {
            text = read_file(office);
        } catch (const FileReadError&) {
        }
        const std::vector<std::string> f = lock_fields(text);
        auto field = [&](std::size_t i) { return i < f.size() ? cp1251::from_utf8(f[i]) : std::string(); };
        // Field 0 is preferred and field 1 added in parentheses when it differs. Example: fields
        // A, b, h, t give "пользователь A (b), компьютер h, с t".
        std::string user = field(0).empty() ? field(1) : field(0);
        if (!field(0).empty() && !field(1).empty() && field(1) != field(0)) user += " (" + field(1) + ")";
        std::string who = "пользователь " + (user.empty() ? std::string("неизвестен") : user);
        if (!field(2).empty()) who += ", компьютер " + field(2);
        if (!field(3).empty()) who += ", с " + field(3);
        return who;
    }
    // Excel's owner file: "~$" before the name, or in place of its first two
    // characters when the name is longer.
    std::vector<std::string> owners = {"~$" + name};
    // Example: "content.xls" is looked up as "~$content.xls" and as "~$ntent.xls".
    if (name.size() > 2) owners.push_back("~$" + name.substr(2));
    for (const std::string& owner : owners) {
        const std::filesystem::path file = folder / owner;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        std::string user;
        try {
            user = owner_name(read_file(file));
        } catch (const FileReadError&) {
        }
        // The first owner file found decides. A name that cannot be read is shown as "неизвестен".
        return "пользователь " + (user.empty() ? std::string("неизвестен") : user);
    }
    return std::nullopt;
}

}  // namespace ogl
