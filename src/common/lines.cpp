#include "common/lines.h"

#include "common/cp1251.h"
#include "common/os_error.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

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

void write_file_atomic(const std::filesystem::path& path, const std::string& bytes, Sync sync) {
    const std::filesystem::path tmp = path.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw FileWriteError("Не могу создать файл " + cp1251::path_text(path) + ": " + os_error_text(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw FileWriteError("Не могу записать файл " + cp1251::path_text(path) + ": " + os_error_text(err));
        }
        done += static_cast<std::size_t>(n);
    }
    if (sync == Sync::Yes && ::fsync(fd) != 0 && errno != EINVAL) {
        const int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        throw FileWriteError("Не могу записать файл " + cp1251::path_text(path) + ": " + os_error_text(err));
    }
    ::close(fd);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw FileWriteError("Не могу записать файл " + cp1251::path_text(path) + ": " + os_error_text(err));
    }
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileReadError("Не могу прочитать файл " + cp1251::path_text(path) + ": " + os_error_text(errno));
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
    if (in.bad()) throw FileReadError("Не могу прочитать файл " + cp1251::path_text(path) + ": " + os_error_text(EIO));
    return bytes;
}

}  // namespace ogl
