// The versions of the contents workbook that the stages replaced, kept in the
// hidden folder ".oglavlenie/backups" of the archive, so that every save can
// be undone. Each is a copy of the whole file named by its time and the stage
// whose save replaced it ("20261217-104233.123-collect.xls"). Kept: the last
// kKeepVersions versions and every version of the last kKeepDays days,
// whichever keeps more.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "session/session.h"

namespace ogl {

inline constexpr int kKeepVersions = 30;
inline constexpr int kKeepDays = 30;

struct Backup {
    std::filesystem::path file;
    std::int64_t time_ms = 0;  // milliseconds since the epoch, local time as named
    std::string stage;         // "collect", "index", ...
};

// app_folder/.oglavlenie/backups.
std::filesystem::path backups_folder(const std::filesystem::path& app_folder);

// The versions kept, newest first.
std::vector<Backup> list_backups(const std::filesystem::path& app_folder);

// Copies `workbook` as it is now into the backups, named for now and
// `stage`; returns the copy (nothing when there is no file to keep). Throws
// StageError when the copy cannot be made.
std::optional<std::filesystem::path> keep_version(const std::filesystem::path& app_folder,
                                                  const std::filesystem::path& workbook, const std::string& stage);

// Removes the versions beyond the bound.
void prune_backups(const std::filesystem::path& app_folder);

// "17.12.2026 10:42:33".
std::string backup_time_text(const Backup& backup);

// What a kept version holds: the rows of "Содержание" and the issues they
// belong to; nothing when the engine cannot read it.
struct BackupContents {
    int issues = 0;
    int rows = 0;
};
std::optional<BackupContents> backup_contents(Session& session, const Backup& backup);

// "Восстановление content.xls": puts version n (1 = newest) back as the
// contents workbook. The file it replaces is kept as a version itself (stage
// "restore") and as <name>.bak, so a restore is undone like any save. The
// open contents workbook and the issue list are read anew. Throws StageError
// for a number that names no version, a version the engine cannot read, or a
// file that cannot be written.
void Restore_Content_Book(Session& session, int n);

}  // namespace ogl
