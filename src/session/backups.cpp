/*
 * Keeps, lists, prunes and restores whole-file copies of the contents workbook in the archive's
 * backups folder. Each copy is named by a local-time stamp with milliseconds, a dash, the stage
 * and the workbook's extension. keep_version writes a copy under a fresh name, and list_backups
 * reads the names back through parse_stamp and sorts them newest first. prune_backups and
 * Restore_Content_Book both work on that order, so a version's number n is its place in that list.
 */
#include "session/backups.h"

#include <algorithm>
#include <ctime>
#include <set>

#include "common/cp1251.h"
#include "common/lines.h"
#include "common/os_error.h"
#include "session/content_book.h"
#include "workbook/layout.h"

namespace ogl {

namespace {

// "20261217-104233.123" of a time in milliseconds, local time.
std::string stamp_text(std::int64_t ms) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[40];
    // strftime returns how many characters it wrote (15 for this pattern), so the milliseconds go
    // right after them: a time ending in 123 ms ends in ".123".
    const std::size_t n = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(ms % 1000));
    return text;
}

// The time a name starts with, or nothing.
std::optional<std::int64_t> parse_stamp(const std::string& name) {
    // YYYYmmdd-HHMMSS.mmm
    if (name.size() < 19 || name[8] != '-' || name[15] != '.') return std::nullopt;
    // Positions 8 and 15 are the separators checked above; every other one of the first 19
    // characters must be a digit, so the stoi calls below only ever see digits.
    for (std::size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 16, 17, 18})
        if (name[i] < '0' || name[i] > '9') return std::nullopt;
    auto num = [&](std::size_t at, std::size_t len) { return std::stoi(name.substr(at, len)); };
    std::tm local{};
    local.tm_year = num(0, 4) - 1900;
    local.tm_mon = num(4, 2) - 1;
    local.tm_mday = num(6, 2);
    local.tm_hour = num(9, 2);
    local.tm_min = num(11, 2);
    local.tm_sec = num(13, 2);
    // -1 lets mktime work out daylight saving itself, so the stamp is read as local time, the way
    // stamp_text wrote it.
    local.tm_isdst = -1;
    const std::time_t t = std::mktime(&local);
    // A date mktime cannot represent means the name is not taken for a backup.
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<std::int64_t>(t) * 1000 + num(16, 3);
}

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::filesystem::path backups_folder(const std::filesystem::path& app_folder) {
    return app_folder / ".oglavlenie" / "backups";
}

std::vector<Backup> list_backups(const std::filesystem::path& app_folder) {
    std::vector<Backup> out;
    std::error_code ec;
    // A missing or unreadable folder, or an error partway through, ends the listing with what was
    // found so far; nothing is thrown.
    for (std::filesystem::directory_iterator it(backups_folder(app_folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        const auto time = parse_stamp(name);
        // After the stamp there must be a dash at 19 and a stage from 20:
        // "20261217-104233.123-collect.xls" gives rest "collect.xls".
        if (!time || name.size() < 21 || name[19] != '-') continue;
        const std::string rest = name.substr(20);
        const std::size_t dot = rest.find('.');
        // The extension runs from the first dot of rest, so "collect.xls" gives ".xls" and stage
        // "collect", while a stage holding a dot gives another extension and the file is skipped.
        const std::string ext = dot == std::string::npos ? std::string() : rest.substr(dot);
        if (ext != ".xls" && ext != ".xlsx") continue;
        out.push_back(Backup{it->path(), *time, rest.substr(0, dot)});
    }
    // Newest first; two files with the same stamp are ordered by name, descending.
    std::sort(out.begin(), out.end(), [](const Backup& a, const Backup& b) {
        return a.time_ms != b.time_ms ? a.time_ms > b.time_ms : a.file.filename() > b.file.filename();
    });
    return out;
}

std::optional<std::filesystem::path> keep_version(const std::filesystem::path& app_folder,
                                                  const std::filesystem::path& workbook, const std::string& stage) {
    std::error_code ec;
    // A workbook not yet on disk has no version to keep.
    if (!std::filesystem::is_regular_file(workbook, ec)) return std::nullopt;
    const std::filesystem::path folder = backups_folder(app_folder);
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw StageError("Не могу сохранить резервную копию " + cp1251::path_text(workbook),
                         "папка " + cp1251::path_text(folder) + ": " + os_error_text(ec));
    std::int64_t ms = now_ms();
    std::filesystem::path copy;
    // Two saves in one millisecond get two names.
    for (;; ++ms) {
        copy = folder /
               (stamp_text(ms) + "-" + (stage.empty() ? std::string("save") : stage) + workbook.extension().string());
        if (!std::filesystem::exists(copy, ec)) break;
    }
    try {
        copy_file_atomic(workbook, copy, Sync::Yes);
    } catch (const std::exception& e) {
        // Any copy failure is reported as StageError, with the copy's own message as its detail.
        throw StageError("Не могу сохранить резервную копию " + cp1251::path_text(workbook), e.what());
    }
    return copy;
}

void prune_backups(const std::filesystem::path& app_folder) {
    const std::vector<Backup> all = list_backups(app_folder);
    // Versions are sorted newest first, so indexes below kKeepVersions are always kept. A later
    // one is removed only when it is also older than kKeepDays. With 40 versions, 35 of them from
    // the last 30 days, indexes 30 to 34 stay and 35 to 39 go.
    const std::int64_t oldest_kept = now_ms() - std::int64_t{kKeepDays} * 24 * 3600 * 1000;
    for (std::size_t i = static_cast<std::size_t>(kKeepVersions); i < all.size(); ++i) {
        if (all[i].time_ms >= oldest_kept) continue;
        std::error_code ec;
        // A version that cannot be removed is left for the next prune.
        std::filesystem::remove(all[i].file, ec);
    }
}

std::string backup_time_text(const Backup& backup) {
    const std::time_t t = static_cast<std::time_t>(backup.time_ms / 1000);
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S", &local);
    return text;
}

std::optional<BackupContents> backup_contents(Session& session, const Backup& backup) {
    // Without a spreadsheet engine, nothing is read.
    if (!session.excel_app) return std::nullopt;
    std::shared_ptr<wb::Workbook> book;
    try {
        book = session.excel_app->open(backup.file);
        wb::Worksheet& sheet = book->worksheet(layout::kContents);
        const wb::Range used = sheet.used_range();
        BackupContents out;
        std::set<std::string> issues;
        // Row 1 is the header, so there must be a data row, and the used range must reach the year
        // column.
        if (used.last_row >= 2 && used.last_col >= layout::kColYear) {
            const wb::Block block = sheet.read(sheet.range("A2", wb::cell_address(used.last_row, layout::kColYear)));
            // Block rows count from 1 for sheet row 2.
            for (int r = 1; r <= block.rows(); ++r) {
                const std::string year = block.text(r, layout::kColYear);
                const std::string number = block.text(r, layout::kColNumber);
                // A row with no year, number or page is blank and counts for nothing.
                if (year.empty() && number.empty() && block.text(r, layout::kColPage).empty()) continue;
                ++out.rows;
                // issue_key folds rows of the same year and number into one issue, so `issues`
                // counts distinct issues.
                issues.insert(layout::issue_key(year, number));
            }
        }
        out.issues = static_cast<int>(issues.size());
        session.excel_app->close(book);
        return out;
    } catch (const std::exception&) {
        // The opened copy is closed even when reading it fails.
        if (book) session.excel_app->close(book);
        return std::nullopt;
    }
}

void Restore_Content_Book(Session& session, int n) {
    const std::vector<Backup> all = list_backups(session.app_folder);
    // n counts from 1 for the newest, in list_backups order.
    if (n < 1 || n > static_cast<int>(all.size()))
        throw StageError(
            "Нет резервной копии с номером " + std::to_string(n),
            all.empty() ? std::string("резервных копий нет") : "резервные копии: с 1 по " + std::to_string(all.size()));
    const Backup& chosen = all[static_cast<std::size_t>(n - 1)];
    const std::filesystem::path target =
        session.content_book ? session.content_book->path() : session.content_book_file();
    // The bytes are written as they are, so an .xls version may only replace an .xls file, and
    // likewise for .xlsx.
    if (chosen.file.extension() != target.extension())
        throw StageError("Резервная копия " + cp1251::path_text(chosen.file.filename()) + " не подходит к файлу " +
                         cp1251::path_text(target.filename()));
    session.ui->set_status("Восстановление \"" + cp1251::path_text(target.filename()) + "\"...");
    refuse_if_open_elsewhere(session, target);

    // Only a version the engine reads is put back.
    std::string bytes;
    try {
        bytes = read_file(chosen.file);
        // The version is opened and closed once, so a file the engine cannot read fails here,
        // before the current file is kept or replaced.
        session.excel_app->close(session.excel_app->open(chosen.file));
    } catch (const std::exception& e) {
        throw StageError("Не могу восстановить " + cp1251::path_text(target.filename()),
                         cp1251::path_text(chosen.file) + ": " + e.what());
    }

    // The file about to be replaced becomes a version of its own, stage "restore", so the restore
    // can itself be undone.
    const std::optional<std::filesystem::path> kept = keep_version(session.app_folder, target, "restore");
    try {
        write_file_atomic(target, bytes, Sync::Yes, KeepPrevious{target.string() + ".bak", {}});
    } catch (const std::exception& e) {
        std::error_code ec;
        // The target was not replaced, so the copy of it would only repeat it.
        if (kept) std::filesystem::remove(*kept, ec);
        throw StageError("Не могу восстановить " + cp1251::path_text(target.filename()), e.what());
    }
    prune_backups(session.app_folder);

    // The workbook and the issue list as the restored file has them.
    if (session.content_book) {
        // The workbook open before holds the replaced contents; it is closed and cleared so that
        // Open_Content_Book, which does nothing while one is open, reads the restored file.
        session.excel_app->close(session.content_book);
        session.content_book.reset();
    }
    Open_Content_Book(session);
    session.ui->set_status("Восстановлена копия от " + backup_time_text(chosen));
}

}  // namespace ogl
