// What publishing made last time, so that a repeated publish redoes only what
// changed: for every file it wrote, the fingerprint of what it was made from
// (the page and everything the page shows, the outline, the settings) and the
// file's own size and time right after it was written. A file whose inputs
// have the same fingerprint and which is still the file written then (nobody
// replaced it since) is not made again.
//
// Kept in ".oglavlenie/publish.txt" of the archive folder, one line a file:
// its path in the folder, the fingerprint, the size and the time in
// nanoseconds, separated by tabs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace ogl::publish {

// 64-bit FNV-1a, continued from `seed`.
std::uint64_t fingerprint(std::string_view bytes, std::uint64_t seed = 14695981039346656037ull);

class Fingerprints {
public:
    explicit Fingerprints(std::filesystem::path app_folder);

    // Whether `file` was made from inputs of this fingerprint and is still as
    // it was written.
    bool current(const std::filesystem::path& file, std::uint64_t inputs) const;
    // Notes that `file` was just written from inputs of this fingerprint.
    void record(const std::filesystem::path& file, std::uint64_t inputs);
    // Writes the list back (nothing when nothing was recorded); a list that
    // cannot be written only means the next publish does more.
    void save() const;

private:
    struct Entry {
        std::uint64_t inputs = 0;
        std::uintmax_t size = 0;
        std::int64_t mtime_ns = 0;
    };
    std::string key(const std::filesystem::path& file) const;

    std::filesystem::path folder_;
    std::map<std::string, Entry> entries_;
    bool changed_ = false;
};

}  // namespace ogl::publish
