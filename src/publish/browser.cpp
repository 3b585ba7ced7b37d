/*
 * Drives one headless browser process over a socket pair that carries NUL-ended JSON messages, and
 * decodes the base64 pieces of the PDF it returns. print starts the browser on first use, then
 * opens a tab, attaches to it, navigates, waits for the load event, prints to a stream and copies
 * that stream into the file before closing the tab. call and wait_for both read through
 * next_message, sharing inbox_ (which may hold the start of the next message), events_ and
 * deadline_, which print sets once for the whole exchange. Any failure mid-exchange goes through
 * kill_now, which resets that state so the next print starts a new browser.
 */
#include "publish/browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <thread>

#include "common/cp1251.h"
#include "common/os_error.h"
#include "publish/tools.h"

// Handed to posix_spawn, so the browser gets the program's environment.
extern char** environ;

namespace ogl::publish {
namespace {

// What one IO.read asks for: the PDF comes in pieces of this size.
constexpr int kPiece = 4 << 20;
// A message from the browser is never longer (a piece of the PDF in base64
// with its envelope is about 5.6 MB).
constexpr std::size_t kMaxMessage = 64u << 20;

// The browser's own text (UTF-8) in the program's.
std::string browser_text(std::string_view utf8) { return cp1251::from_utf8(utf8); }

}  // namespace

bool decode_base64(std::string_view text, std::string& out) {
    // Every byte maps to -1 except the 64 alphabet characters, which map to their 6-bit values;
    // the table is built once, on the first call.
    static const std::array<signed char, 256> kValue = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        return t;
    }();
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    // A single leftover character carries only 6 bits, less than a byte; remainders of 2 and 3
    // give one and two final bytes.
    if (text.size() % 4 == 1) return false;
    const std::size_t start = out.size();
    // Room for the whole groups of three plus up to three more, appended after what `out` already
    // holds and cut to the written length at the end: 7 characters reserve 6 + 3 = 9 bytes and
    // give 5 (42 bits, 2 dropped).
    out.resize(start + text.size() / 4 * 3 + 3);
    char* o = out.data() + start;
    std::uint32_t bits = 0;
    int have = 0;
    for (const char ch : text) {
        const signed char v = kValue[static_cast<unsigned char>(ch)];
        if (v < 0) {
            // A failed decode leaves `out` as it was before the call.
            out.resize(start);
            return false;
        }
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        have += 6;
        // Whenever 8 bits are pending, the top 8 of them form a byte; older bits have already been
        // written, so losing them off the top of the 32-bit word does no harm.
        if (have >= 8) {
            have -= 8;
            *o++ = static_cast<char>((bits >> have) & 0xFF);
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return true;
}

Browser::Browser(std::vector<std::string> argv, std::filesystem::path log)
    : argv_(std::move(argv)), log_(std::move(log)) {}

Browser::~Browser() { close(); }

bool Browser::start(std::string& why) {
    int pair[2];
    // The program's own end keeps close-on-exec, so the browser inherits only the copy placed at 3
    // and 4.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        why = "не удалось открыть канал к браузеру: " + os_error_text(errno);
        return false;
    }
    // The browser's end goes to its descriptors 3 and 4 (one socket both
    // ways); taken above them first, so that neither copy keeps the
    // close-on-exec flag of the original.
    const int theirs = ::fcntl(pair[1], F_DUPFD_CLOEXEC, 10);
    ::close(pair[1]);
    if (theirs < 0) {
        ::close(pair[0]);
        why = "не удалось открыть канал к браузеру: " + os_error_text(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input and output go to /dev/null; standard error goes to the log, emptied at each
    // start, which log_tail reads.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, theirs, 3);
    posix_spawn_file_actions_adddup2(&actions, theirs, 4);
    std::vector<std::string> argv = argv_;
    argv.push_back("--remote-debugging-pipe");
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // A group of its own: the program found may be a script that starts the
    // browser as its child, and a browser that is ended is ended whole.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // posix_spawn reports failure in its return value, not in errno, hence rc in the message;
    // args[0] is run as a path, without a search of PATH.
    const int rc = ::posix_spawn(&pid_, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(theirs);
    if (rc != 0) {
        ::close(pair[0]);
        // -1 makes the next print try start again.
        pid_ = -1;
        why = "не удалось запустить программу " + cp1251::path_text(argv_.front()) + ": " + os_error_text(rc);
        return false;
    }
    socket_ = pair[0];
    return true;
}

std::string Browser::log_tail() const {
    std::ifstream in(log_, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing log gives empty text; only the first 400 bytes of the last line are converted.
    return browser_text(last_line(text).substr(0, 400));
}

std::string Browser::ended() const {
    const std::string tail = log_tail();
    return "браузер завершился" + (tail.empty() ? std::string() : ": " + tail);
}

bool Browser::next_message(std::string& message, std::string& why) {
    char buffer[1 << 16];
    while (true) {
        // Several messages can arrive in one recv; only the first is taken, and the rest stays in
        // inbox_ for the next call.
        const std::size_t end = inbox_.find('\0');
        if (end != std::string::npos) {
            message.assign(inbox_, 0, end);
            inbox_.erase(0, end + 1);
            return true;
        }
        // Checked only while no NUL has arrived, so it bounds an unfinished message.
        if (inbox_.size() > kMaxMessage) {
            why = "браузер прислал слишком длинное сообщение";
            return false;
        }
        // deadline_ covers the whole print, not each wait, so the total time stays within the
        // limit.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            why = "браузер не ответил вовремя";
            return false;
        }
        pollfd p{socket_, POLLIN, 0};
        // Waits at most a second per round; a timeout or EINTR loops back to check the deadline
        // again.
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            why = "связь с браузером прервана: " + os_error_text(errno);
            return false;
        }
        if (ready <= 0) continue;
        const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A count of 0 means the browser closed its end, so the reason becomes its last log line.
        if (got <= 0) {
            why = ended();
            return false;
        }
        inbox_.append(buffer, static_cast<std::size_t>(got));
    }
}

bool Browser::call(const std::string& method, const std::string& params, const std::string& session, JsonValue& result,
                   std::string& why) {
    // Ids rise from 1 for the life of the Browser, so each reply can be matched to its command.
    const int id = ++next_id_;
    std::string command = "{\"id\":" + std::to_string(id) + ",\"method\":" + json_string(method) +
                          ",\"params\":" + params + (session.empty() ? "" : ",\"sessionId\":" + json_string(session)) +
                          "}";
    command.push_back('\0');
    for (std::size_t sent = 0; sent < command.size();) {
        // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE, which would end
        // the program.
        const ssize_t n = ::send(socket_, command.data() + sent, command.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A browser that has ended closes its end first: that is its
            // end, with what it said last, not a fault of the connection.
            why = n < 0 && (errno == EPIPE || errno == ECONNRESET)
                      ? ended()
                      : "связь с браузером прервана: " + os_error_text(errno);
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    std::string message;
    while (next_message(message, why)) {
        JsonValue reply;
        if (!parse_json(message, reply)) {
            why = "браузер прислал непонятное сообщение";
            return false;
        }
        const JsonValue* number = reply.get("id");
        if (!number || number->type != JsonValue::Type::Number) {
            // An event that came before the reply: kept for wait_for.
            const std::string event = reply.string_of("method");
            if (!event.empty()) events_.emplace_back(event, reply.string_of("sessionId"));
            continue;
        }
        // A reply to another id, such as one for an earlier command, is skipped.
        if (number->text != std::to_string(id)) continue;
        if (const JsonValue* error = reply.get("error"); error && error->type == JsonValue::Type::Object) {
            why = "браузер: " + browser_text(error->string_of("message"));
            return false;
        }
        // Reset so that a reply without "result" yields an empty value, not the previous call's.
        result = JsonValue{};
        for (auto& [name, value] : reply.members) {
            if (name == "result") {
                result = std::move(value);
                break;
            }
        }
        return true;
    }
    // Reached only when next_message fails, which has already set `why`.
    return false;
}

bool Browser::wait_for(const std::string& method, const std::string& session, std::string& why) {
    const std::pair<std::string, std::string> wanted{method, session};
    std::string message;
    while (true) {
        // With events_ = [(A,s), (Page.loadEventFired,s), (B,s)], a wait for the load event of s
        // erases the first two and leaves (B,s).
        for (auto it = events_.begin(); it != events_.end(); ++it) {
            if (*it == wanted) {
                events_.erase(events_.begin(), it + 1);
                return true;
            }
        }
        // Nothing kept matched, so all of it is dropped, and each later round scans only the event
        // just read.
        events_.clear();
        if (!next_message(message, why)) return false;
        JsonValue event;
        if (!parse_json(message, event)) {
            why = "браузер прислал непонятное сообщение";
            return false;
        }
        const std::string name = event.string_of("method");
        // Messages without "method", such as stray replies, are dropped here.
        if (!name.empty()) events_.emplace_back(name, event.string_of("sessionId"));
    }
}

bool Browser::print(const std::string& url, const std::filesystem::path& pdf, bool tagged, std::chrono::seconds limit,
                    std::string& why) {
    // Set before start, so a browser's start-up counts against the same limit.
    deadline_ = std::chrono::steady_clock::now() + limit;
    if (pid_ < 0 && !start(why)) return false;
    // A browser that failed in the middle of an exchange is not asked again.
    auto broken = [&] {
        kill_now();
        return false;
    };
    JsonValue result;
    if (!call("Target.createTarget", "{\"url\":\"about:blank\"}", "", result, why)) return broken();
    const std::string target = result.string_of("targetId");
    // With flatten, the tab's commands go over the same socket, tagged with sessionId, which call
    // adds.
    if (!call("Target.attachToTarget", "{\"targetId\":" + json_string(target) + ",\"flatten\":true}", "", result, why))
        return broken();
    const std::string session = result.string_of("sessionId");
    // Without Page.enable the tab sends no page events, and the wait for loadEventFired below
    // would run out the deadline.
    if (!call("Page.enable", "{}", session, result, why)) return broken();
    if (!call("Page.navigate", "{\"url\":" + json_string(url) + "}", session, result, why)) return broken();
    const std::string not_opened = result.string_of("errorText");
    // The page failed, not the browser: the tab is closed and the browser kept, unless closing it
    // also fails; that failure's text goes to `also`, so `why` keeps the navigation reason.
    if (!not_opened.empty()) {
        why = "страница не открылась: " + browser_text(not_opened);
        JsonValue ignored;
        std::string also;
        if (!call("Target.closeTarget", "{\"targetId\":" + json_string(target) + "}", "", ignored, also)) kill_now();
        return false;
    }
    if (!wait_for("Page.loadEventFired", session, why)) return broken();
    const std::string options = std::string("{\"printBackground\":true,\"preferCSSPageSize\":true,") +
                                "\"generateTaggedPDF\":" + (tagged ? "true" : "false") +
                                ",\"transferMode\":\"ReturnAsStream\"}";
    // ReturnAsStream makes the reply carry a stream handle instead of the whole PDF, which is then
    // read kPiece bytes at a time.
    if (!call("Page.printToPDF", options, session, result, why)) return broken();
    const std::string stream = result.string_of("stream");

    std::ofstream out(pdf, std::ios::binary | std::ios::trunc);
    if (!out) {
        why = "не удалось создать файл " + cp1251::path_text(pdf);
        return broken();
    }
    std::string bytes;
    while (true) {
        if (!call("IO.read", "{\"handle\":" + json_string(stream) + ",\"size\":" + std::to_string(kPiece) + "}",
                  session, result, why))
            return broken();
        const std::string data = result.string_of("data");
        bytes.clear();
        if (result.flag_of("base64Encoded")) {
            if (!decode_base64(data, bytes)) {
                why = "браузер прислал PDF с ошибкой";
                return broken();
            }
        } else {
            bytes = data;
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // The piece is written before the eof check, so the last one is kept.
        if (result.flag_of("eof")) break;
    }
    out.close();
    // Stream errors are sticky, so this one check covers every write and the final flush.
    if (!out) {
        why = "не удалось записать файл " + cp1251::path_text(pdf);
        return broken();
    }
    if (!call("IO.close", "{\"handle\":" + json_string(stream) + "}", session, result, why) ||
        !call("Target.closeTarget", "{\"targetId\":" + json_string(target) + "}", "", result, why))
        return broken();
    // Leaves no events of this tab for the next print's wait_for.
    events_.clear();
    return true;
}

void Browser::kill_now() {
    if (pid_ >= 0) {
        ::kill(-pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (socket_ >= 0) ::close(socket_);
    pid_ = -1;
    socket_ = -1;
    // Cleared so that leftovers of this browser are never taken as replies from the next one.
    inbox_.clear();
    events_.clear();
}

void Browser::close() {
    if (pid_ < 0) return;
    // Asked to close, the browser ends its helper processes and removes
    // what it keeps open in the profile; one that does not is ended.
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    JsonValue ignored;
    std::string why;
    if (call("Browser.close", "{}", "", ignored, why)) {
        // Polls every 20 ms for up to 10 seconds; once the child is reaped, pid_ is -1 and
        // kill_now below only closes the socket.
        while (std::chrono::steady_clock::now() < deadline_) {
            const pid_t done = ::waitpid(pid_, nullptr, WNOHANG);
            if (done == pid_ || (done < 0 && errno != EINTR)) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Reached either way: a browser still running at the deadline, or one that refused
    // Browser.close, is ended by force.
    kill_now();
}

}  // namespace ogl::publish
