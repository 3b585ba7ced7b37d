/*
 * Finds outside programs on the PATH and runs them as child processes, collecting what they print.
 * find_tool walks the PATH entries and returns the first executable regular file of that name.
 * run_tool spawns the program with posix_spawn, sends its standard output and error into
 * close-on-exec pipes, and polls both pipes against a deadline. It kills the child on timeout or
 * on runaway output, and reports a failure to start in the result's err text. last_line cuts
 * collected output down to its final line with text, for messages.
 */
#include "publish/tools.h"

#include "common/cp1251.h"
#include "common/os_error.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace ogl::publish {

std::filesystem::path find_tool(const std::string& name) {
    const char* path = std::getenv("PATH");
    // A name holding a slash, or an empty name, is not searched; an unset PATH also gives the
    // empty path.
    if (!path || name.empty() || name.find('/') != std::string::npos) return {};
    std::string_view dirs(path);
    while (true) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // Empty PATH entries, as in "a::b", are skipped rather than taken as the current folder.
        if (!dir.empty()) {
            const std::filesystem::path candidate = std::filesystem::path(std::string(dir)) / name;
            std::error_code ec;
            // The error_code overload keeps a broken entry from throwing, and access with X_OK
            // rejects files the user may not execute.
            if (std::filesystem::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return {};
}

// Example: "ok\nerror: bad\n\n" loses its trailing line ends, then everything up to the last '\n',
// leaving "error: bad".
std::string_view last_line(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    const std::size_t nl = text.find_last_of('\n');
    if (nl != std::string_view::npos) text.remove_prefix(nl + 1);
    return text;
}

namespace {

// Output kept of a program: enough for any annotation script of the archive;
// past it only the last part of standard error is kept, for the message.
constexpr std::size_t kMaxOut = 256u << 20;
// Standard error may grow to twice this, 128 KiB, before it is cut back to its last 64 KiB, so the
// trimming does not run on every read.
constexpr std::size_t kMaxErr = 64u << 10;

// Owns one descriptor and closes it on scope exit, so every early return of run_tool closes the
// pipe ends opened so far.
struct Fd {
    int fd = -1;
    ~Fd() { close(); }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

}  // namespace

ToolResult run_tool(const std::vector<std::string>& argv, std::chrono::seconds limit,
                    const std::vector<std::string>& env) {
    ToolResult result;
    if (argv.empty()) return result;
    Fd out_r, out_w, err_r, err_w;
    int p[2];
    // O_CLOEXEC keeps the pipe ends out of the child. Only the dup2 copies on descriptors 1 and 2
    // survive exec, because dup2 does not carry the flag over.
    if (::pipe2(p, O_CLOEXEC) != 0) return result;
    out_r.fd = p[0];
    out_w.fd = p[1];
    if (::pipe2(p, O_CLOEXEC) != 0) return result;
    err_r.fd = p[0];
    err_w.fd = p[1];

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Input from /dev/null gives a program that reads standard input an immediate end of file
    // instead of a wait.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out_w.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_w.fd, 2);

    std::vector<char*> args;
    // posix_spawn takes non-const char pointers. The strings of argv live until the call returns.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The environment: ours, with the variables of `env` put in place of
    // their namesakes.
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e) {
        const std::string_view var(*e);
        const std::string_view name = var.substr(0, var.find('='));
        // Example: with env {"LANG=C"}, the inherited "LANG=ru_RU.UTF-8" has name "LANG", and
        // "LANG=C" matches it. An inherited "LANGUAGE=..." is kept, because "LANG=C" is shorter
        // than its name.
        const bool replaced = std::any_of(env.begin(), env.end(), [&](const std::string& extra) {
            return extra.size() > name.size() && extra.compare(0, name.size(), name) == 0 && extra[name.size()] == '=';
        });
        if (!replaced) environment.push_back(*e);
    }
    for (const std::string& extra : env) environment.push_back(const_cast<char*>(extra.c_str()));
    environment.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn does not search the PATH, so args[0] must be a path, such as one from find_tool.
    const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write ends are closed so that end of file arrives once the child and anything
    // it started close theirs.
    out_w.close();
    err_w.close();
    // posix_spawn returns the error number itself rather than setting errno.
    if (rc != 0) {
        // Standard error is the program's UTF-8 text: so is this.
        result.err =
            cp1251::to_utf8("не удалось запустить программу " + cp1251::path_text(argv[0]) + ": " + os_error_text(rc));
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[65536];
    int status = 0;
    bool reaped = false;
    // Reads until both pipes close. A helper process the program leaves
    // behind may hold them open: once the program itself has ended, what is
    // left to read is taken without waiting for more.
    while (out_r.fd >= 0 || err_r.fd >= 0) {
        // A non-blocking check each round. Once the child is reaped, later polls do not wait.
        if (!reaped && ::waitpid(pid, &status, WNOHANG) == pid) reaped = true;
        pollfd fds[2];
        int n = 0;
        if (out_r.fd >= 0) fds[n++] = pollfd{out_r.fd, POLLIN, 0};
        if (err_r.fd >= 0) fds[n++] = pollfd{err_r.fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // Waits at most 100 ms, so the child's exit and the deadline are checked again at least
        // that often.
        const int wait_ms = reaped ? 0 : static_cast<int>(std::min<long long>(left.count(), 100));
        const int ready = ::poll(fds, static_cast<nfds_t>(n), wait_ms);
        if (ready < 0 && errno != EINTR) break;
        // After the child has exited, nothing ready at once means the pipes are held open by
        // something else, and reading stops.
        if (ready == 0 && reaped) break;
        for (int k = 0; k < n; ++k) {
            // POLLHUP and POLLERR are read too, so that read returns 0 or fails and the pipe is
            // closed.
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t got = ::read(fds[k].fd, buffer, sizeof buffer);
            const bool is_out = fds[k].fd == out_r.fd;
            if (got <= 0) {
                if (got < 0 && errno == EINTR) continue;
                (is_out ? out_r : err_r).close();
                continue;
            }
            std::string& sink = is_out ? result.out : result.err;
            sink.append(buffer, static_cast<std::size_t>(got));
            // Past 256 MiB of output the child is killed and both pipes are dropped. timed_out
            // makes ok() false.
            if (is_out && sink.size() > kMaxOut) {
                result.timed_out = true;  // runaway output: treated as a failure
                ::kill(pid, SIGKILL);
                out_r.close();
                err_r.close();
            }
            if (!is_out && sink.size() > 2 * kMaxErr) sink.erase(0, sink.size() - kMaxErr);
        }
    }
    // A blocking wait, repeated on EINTR, also reaps a child killed above.
    while (!reaped && ::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // status stays -1 after a timeout or a death by signal.
    if (!result.timed_out && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

}  // namespace ogl::publish
