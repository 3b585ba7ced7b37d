// The line-list writer: a file assembled in memory as a list of lines and
// written in one piece, every line (the last one included) followed by CR LF.
// The bytes go to a temporary file beside the target, which is renamed over
// the target, so a reader never sees half a file and a failed write leaves the
// old file as it was.
#pragma once

#include <filesystem>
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

// Writes bytes to path through a temporary file renamed over it; throws
// FileWriteError with the system's reason.
void write_file_atomic(const std::filesystem::path& path, const std::string& bytes, Sync sync = Sync::No);

// Reads a whole file; throws FileReadError when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace ogl
