#include "common/lines.h"

#include "common/cp1251.h"
#include "common/os_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace ogl {

std::string LineList::text() const {
    std::size_t total = 0;
    for (const auto& l : lines_) total += l.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& l : lines_) {
        out += l;
        out += "\r\n";
    }
    return out;
}

void LineList::save(const std::filesystem::path& path) const { write_file_atomic(path, text()); }

namespace {

// A file being written beside its target under a name of its own, removed
// again unless it is moved into place.
class TempFile {
public:
    // Creates it in the folder of `target`, with the mode, group and owner of
    // `like` when that exists (else as a new file, under the umask).
    TempFile(const std::filesystem::path& target, const struct stat* like) : target_(target) {
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            char suffix[64];
            // Unique on this computer; one sharing the folder may pick the same
            // name, which O_EXCL refuses, and the next number is tried.
            std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", static_cast<long>(::getpid()), counter.fetch_add(1));
            path_ = target.string() + suffix;
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST) break;
        }
        if (fd_ < 0) fail("Не могу создать файл ", errno);
        if (like) {
            // Owner and group first: changing them may clear the set-id bits.
            if (::fchown(fd_, like->st_uid, like->st_gid) != 0)
                (void)!::fchown(fd_, static_cast<uid_t>(-1), like->st_gid);
            (void)!::fchmod(fd_, like->st_mode & 07777);
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    void write(const std::string& bytes, Sync sync) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                fail("Не могу записать файл ", errno);
            }
            done += static_cast<std::size_t>(n);
        }
        if (sync == Sync::Yes && ::fsync(fd_) != 0 && errno != EINVAL) fail("Не могу записать файл ", errno);
        if (::close(fd_) != 0) {
            fd_ = -1;
            fail("Не могу записать файл ", errno);
        }
        fd_ = -1;
    }

    // Fills the file with the bytes of `source` (the kernel copies them where
    // it can), as write() does.
    void copy_from(const std::filesystem::path& source, Sync sync) {
        const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0) fail("Не могу прочитать файл ", errno);
        bool kernel = true;
        for (;;) {
            ssize_t n = kernel ? ::copy_file_range(in, nullptr, fd_, nullptr, 1 << 30, 0) : -1;
            if (n < 0 && kernel && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                kernel = false;
                continue;
            }
            if (!kernel) {
                char buffer[1 << 16];
                n = ::read(in, buffer, sizeof buffer);
                if (n > 0) {
                    for (ssize_t done = 0; done < n;) {
                        const ssize_t w = ::write(fd_, buffer + done, static_cast<std::size_t>(n - done));
                        if (w < 0 && errno == EINTR) continue;
                        if (w < 0) {
                            const int err = errno;
                            ::close(in);
                            fail("Не могу записать файл ", err);
                        }
                        done += w;
                    }
                    continue;
                }
            }
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                const int err = errno;
                ::close(in);
                fail("Не могу записать файл ", err);
            }
        }
        ::close(in);
        write(std::string(), sync);
    }

    // Renames the file over its target; from then on it is the target's.
    void move_into_place() {
        if (std::rename(path_.c_str(), target_.c_str()) != 0) fail("Не могу записать файл ", errno);
        path_.clear();
    }

private:
    [[noreturn]] void fail(const char* what, int err) const {
        throw FileWriteError(what + cp1251::path_text(target_) + ": " + os_error_text(err));
    }

    std::filesystem::path target_;
    std::string path_;
    int fd_ = -1;
};

void sync_folder(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

bool file_holds(const std::filesystem::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uintmax_t>(st.st_size) != bytes.size()) {
        ::close(fd);
        return false;
    }
    char buffer[1 << 16];
    std::size_t at = 0;
    bool same = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            same = n == 0 && at == bytes.size();
            break;
        }
        const auto got = static_cast<std::size_t>(n);
        if (got > bytes.size() - at || std::memcmp(buffer, bytes.data() + at, got) != 0) break;
        at += got;
    }
    ::close(fd);
    return same;
}

void write_file_atomic(const std::filesystem::path& path, const std::string& bytes, Sync sync) {
    write_file_atomic(path, bytes, sync, KeepPrevious{});
}

void write_file_atomic(const std::filesystem::path& path, const std::string& bytes, Sync sync,
                       const KeepPrevious& keep) {
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A file that holds these bytes already is left as it is: a build after a
    // few changed rows rewrites only the files those rows change, and the
    // others keep their times. A save that must reach the disk or keep its
    // previous version always writes.
    if (exists && sync == Sync::No && keep.previous.empty() && !keep.before_replace && file_holds(path, bytes)) return;
    TempFile file(path, exists ? &old : nullptr);
    file.write(bytes, sync);

    std::optional<TempFile> previous;
    if (exists && !keep.previous.empty()) {
        previous.emplace(keep.previous, &old);
        previous->copy_from(path, sync);
    }
    if (keep.before_replace) keep.before_replace();

    file.move_into_place();
    if (previous) {
        // The file is saved; a copy of the old version that cannot take its
        // place is let go (the one before it stays).
        try {
            previous->move_into_place();
        } catch (const FileWriteError&) {
        }
    }
    if (sync == Sync::Yes) sync_folder(path);
}

void copy_file_atomic(const std::filesystem::path& source, const std::filesystem::path& target, Sync sync) {
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    TempFile file(target, exists ? &old : nullptr);
    file.copy_from(source, sync);
    file.move_into_place();
    if (sync == Sync::Yes) sync_folder(target);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const std::string why = os_error_text(errno);
        throw FileReadError("Не могу прочитать файл " + cp1251::path_text(path) + ": " + why, why);
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    std::string bytes;
    if (size > 0) {
        bytes.resize(static_cast<std::size_t>(size));
        in.read(bytes.data(), size);
        bytes.resize(static_cast<std::size_t>(in.gcount()));
    }
    // A file that grows while it is read, or a special file without a size.
    std::ostringstream rest;
    rest << in.rdbuf();
    bytes += rest.str();
    if (in.bad()) {
        const std::string why = os_error_text(EIO);
        throw FileReadError("Не могу прочитать файл " + cp1251::path_text(path) + ": " + why, why);
    }
    return bytes;
}

}  // namespace ogl
