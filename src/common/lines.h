// The line-list writer: a file assembled in memory as a list of lines and
// written in one piece, every line (the last one included) followed by CR LF.
// The bytes go to a temporary file beside the target, which is renamed over
// the target, so a reader never sees half a file and a failed write leaves the
// old file as it was.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ogl {

class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // The message naming the file, and the operating system's reason alone
    // for a caller that names the file itself.
    FileReadError(const std::string& message, std::string reason)
        : std::runtime_error(message), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

class LineList {
public:
    void add(std::string line) { lines_.push_back(std::move(line)); }
    void clear() { lines_.clear(); }
    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    const std::vector<std::string>& lines() const { return lines_; }
    std::vector<std::string>& lines() { return lines_; }
    // All lines joined, each followed by CR LF.
    std::string text() const;
    // Writes text() to path atomically; throws FileWriteError.
    void save(const std::filesystem::path& path) const;

private:
    std::vector<std::string> lines_;
};

// Whether a write waits until the bytes are on the disk. The workbooks, the
// one store of the editors' data, are synced; the pages and bookmarks files,
// which any build makes anew, are not (a sync per file costs a build of two
// hundred files seconds).
enum class Sync { No, Yes };

// Writes bytes to path through a temporary file of a name of its own beside
// it, renamed over it; throws FileWriteError with the system's reason. A file
// that replaces another keeps the other's mode bits, group and (where the
// program may set it) owner; a new file takes the process's umask. Two
// programs writing the same file never share a temporary file. Without a sync,
// a file that holds the bytes already is left untouched.
void write_file_atomic(const std::filesystem::path& path, const std::string& bytes, Sync sync = Sync::No);

// The same, for a file whose previous version is kept: the previous file's
// bytes go to `previous` (mode, group and owner as well), and `before_replace`
// runs last, when both new files are written aside and nothing is replaced
// yet (it may throw to stop the save). A write that cannot complete leaves the
// file and its previous copy as they were; only then is the file replaced, and
// after it the previous copy.
struct KeepPrevious {
    std::filesystem::path previous;
    std::function<void()> before_replace;
};
void write_file_atomic(const std::filesystem::path& path, const std::string& bytes, Sync sync,
                       const KeepPrevious& keep);

// Whether the file holds exactly `bytes` (false when it cannot be read).
bool file_holds(const std::filesystem::path& path, const std::string& bytes);

// Copies `source` to `target` the same way (a file of its own beside the
// target, renamed over it); throws FileWriteError.
void copy_file_atomic(const std::filesystem::path& source, const std::filesystem::path& target, Sync sync = Sync::No);

// Reads a whole file; throws FileReadError when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace ogl
