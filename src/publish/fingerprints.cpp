/*
 * Remembers, for each output file under an application folder, a 64-bit fingerprint of its inputs
 * together with the file's size and modification time, so a caller can skip rebuilding an
 * unchanged file. The constructor loads the tab-separated list, current compares a file against
 * its entry, record updates the entry after a build, and save writes the list back only when
 * something was recorded. Keys are paths relative to the folder.
 */
#include "publish/fingerprints.h"

#include <chrono>
#include <cstdio>
#include <sstream>

#include "common/lines.h"

namespace ogl::publish {

namespace fs = std::filesystem;

namespace {

fs::path list_file(const fs::path& folder) { return folder / ".oglavlenie" / "publish.txt"; }

bool stat_of(const fs::path& file, std::uintmax_t& size, std::int64_t& mtime_ns) {
    std::error_code ec;
    size = fs::file_size(file, ec);
    if (ec) return false;
    const auto time = fs::last_write_time(file, ec);
    if (ec) return false;
    mtime_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return true;
}

}  // namespace

// Per byte, XOR into h and then multiply; the state is just h, so passing one result as the seed
// of the next call gives the fingerprint of the two texts joined.
std::uint64_t fingerprint(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t h = seed;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

Fingerprints::Fingerprints(fs::path app_folder) : folder_(std::move(app_folder)) {
    std::string text;
    try {
        text = read_file(list_file(folder_));
    } catch (const FileReadError&) {
        // A missing or unreadable list leaves every file not current.
        return;
    }
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Accepts lists saved with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t a = line.find('\t');
        const std::size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        const std::size_t c = b == std::string::npos ? b : line.find('\t', b + 1);
        // Lines with fewer than three tabs are skipped; the last field takes the rest of the line.
        if (c == std::string::npos) continue;
        try {
            Entry e;
            // The inputs field is hexadecimal, as save writes it.
            e.inputs = std::stoull(line.substr(a + 1, b - a - 1), nullptr, 16);
            e.size = std::stoull(line.substr(b + 1, c - b - 1));
            e.mtime_ns = std::stoll(line.substr(c + 1));
            // A later line with the same name replaces an earlier one.
            entries_[line.substr(0, a)] = e;
        } catch (const std::exception&) {
        }
    }
}

// generic_string uses '/', so the key has the same form whatever the platform's separator.
std::string Fingerprints::key(const fs::path& file) const { return fs::relative(file, folder_).generic_string(); }

bool Fingerprints::current(const fs::path& file, std::uint64_t inputs) const {
    const auto it = entries_.find(key(file));
    if (it == entries_.end() || it->second.inputs != inputs) return false;
    std::uintmax_t size = 0;
    std::int64_t mtime = 0;
    // A file that cannot be read for size or time counts as not current.
    return stat_of(file, size, mtime) && size == it->second.size && mtime == it->second.mtime_ns;
}

void Fingerprints::record(const fs::path& file, std::uint64_t inputs) {
    Entry e;
    e.inputs = inputs;
    // When the file cannot be statted, the old entry stays and nothing is marked changed.
    if (!stat_of(file, e.size, e.mtime_ns)) return;
    entries_[key(file)] = e;
    changed_ = true;
}

void Fingerprints::save() const {
    if (!changed_) return;
    LineList lines;
    for (const auto& [name, e] : entries_) {
        char hex[20];
        // Zero-padded to 16 hex digits; the 20-byte buffer holds them with the terminator.
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(e.inputs));
        lines.add(name + "\t" + hex + "\t" + std::to_string(e.size) + "\t" + std::to_string(e.mtime_ns));
    }
    std::error_code ec;
    fs::create_directories(list_file(folder_).parent_path(), ec);
    try {
        lines.save(list_file(folder_));
    } catch (const FileWriteError&) {
    }
}

}  // namespace ogl::publish
