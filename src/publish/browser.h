// One headless Chromium for every page a publish prints.
//
// Each start of the browser costs some three seconds of CPU time before the
// first page is read; the archive's three pages are printed by one browser,
// each in a tab of its own that is closed once its PDF is written. The
// program talks to the browser over the DevTools protocol on a pipe
// (--remote-debugging-pipe: commands in on descriptor 3, replies out on 4,
// JSON messages ended by a NUL byte), never over the network. The pages are
// printed as --print-to-pdf prints them: backgrounds on, the page size of the
// page's own style sheet when it gives one, no header or footer.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "publish/json.h"

namespace ogl::publish {

class Browser {
public:
    // Runs `argv` (the browser and its switches; --remote-debugging-pipe is
    // added) with its standard error into `log`. Never throws: a browser that
    // cannot start says so at its first print.
    Browser(std::vector<std::string> argv, std::filesystem::path log);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // Prints the page at `url` into the file `pdf` (tagged: with the PDF's
    // structure for screen readers). False with the reason in `why` when it
    // fails; a browser that stopped answering is then ended, and the next
    // print starts another.
    bool print(const std::string& url, const std::filesystem::path& pdf, bool tagged, std::chrono::seconds limit,
               std::string& why);
    // Closes the browser (and waits for it): its memory is given back.
    void close();

private:
    bool start(std::string& why);
    // Sends a command (params: a JSON object) and waits for its reply: the
    // reply's "result" object into `result`.
    bool call(const std::string& method, const std::string& params, const std::string& session, JsonValue& result,
              std::string& why);
    // Waits for the event `method` of the tab `session`.
    bool wait_for(const std::string& method, const std::string& session, std::string& why);
    bool next_message(std::string& message, std::string& why);
    std::string log_tail() const;
    // "браузер завершился", with the last line it said.
    std::string ended() const;
    void kill_now();

    std::vector<std::string> argv_;
    std::filesystem::path log_;
    pid_t pid_ = -1;
    int socket_ = -1;
    int next_id_ = 0;
    std::string inbox_;
    std::vector<std::pair<std::string, std::string>> events_;  // (method, session) seen while waiting
    std::chrono::steady_clock::time_point deadline_;
};

// The bytes of base64 text (the alphabet of RFC 4648, padding optional); false
// for any other character.
bool decode_base64(std::string_view text, std::string& out);

}  // namespace ogl::publish
