// The browser that prints the pages: its PDF pieces decoded, and a browser
// that dies, says something unexpected or never answers ending the print with
// its reason, never a hang or a crash. (Printing with the real browser is
// covered by the publishing tests.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/cp1251.h"
#include "publish/browser.h"
#include "temp_folder.h"

namespace ogl {
namespace {

namespace fs = std::filesystem;

TEST(Base64, DecodesWithAndWithoutPaddingAndRefusesOtherCharacters) {
    struct Case {
        const char* text;
        bool ok;
        std::string bytes;
    };
    const Case cases[] = {
        {"", true, ""},       {"TWFu", true, "Man"}, {"TWE=", true, "Ma"},
        {"TQ==", true, "M"},  {"TQ", true, "M"},     {"AP8A/w+/", true, std::string("\x00\xFF\x00\xFF\x0F\xBF", 6)},
        {"TW!u", false, ""},  {"TWFuT", false, ""},  // a piece too short for a byte
        {"TW\nu", false, ""},
    };
    for (const Case& c : cases) {
        std::string out = "kept:";
        EXPECT_EQ(publish::decode_base64(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, "kept:" + c.bytes) << c.text;
    }
}

// A stand-in for the browser: a shell script.
fs::path script(const fs::path& dir, const std::string& name, const std::string& body) {
    const fs::path file = dir / name;
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    ::chmod(file.c_str(), 0755);
    return file;
}

TEST(Browser, AFailingBrowserEndsThePrintWithItsReason) {
    test::TempFolder dir;
    struct Case {
        const char* name;
        std::string body;
        std::chrono::seconds limit;
        std::string reason;  // part of the reason, in the program's text
    };
    const Case cases[] = {
        {"dies", "echo 'нет дисплея' >&2; exit 1", std::chrono::seconds(30), "браузер завершился: нет дисплея"},
        {"babbles", "printf 'not json\\000' >&4; sleep 5", std::chrono::seconds(30), "непонятное сообщение"},
        {"errs",
         "head -c 1 <&3 >/dev/null; printf '{\"id\":1,\"error\":{\"message\":\"No target\"}}\\000' >&4; sleep 5",
         std::chrono::seconds(30), "браузер: No target"},
        {"silent", "exec sleep 30", std::chrono::seconds(1), "не ответил вовремя"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pdf = dir.path() / (std::string(c.name) + ".pdf");
        publish::Browser browser({script(dir.path(), c.name, cp1251::to_utf8(c.body)).string()},
                                 dir.path() / "browser.log");
        std::string why;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(browser.print("file:///nowhere.htm", pdf, false, c.limit, why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << cp1251::to_utf8(why);
        EXPECT_LT(std::chrono::steady_clock::now() - start, c.limit + std::chrono::seconds(3));
        EXPECT_FALSE(fs::exists(pdf));
    }
    // A browser that cannot be started at all.
    publish::Browser missing({(dir.path() / "no-such-browser").string()}, dir.path() / "browser.log");
    std::string why;
    EXPECT_FALSE(missing.print("file:///nowhere.htm", dir.path() / "x.pdf", false, std::chrono::seconds(5), why));
    EXPECT_NE(why.find("не удалось запустить программу"), std::string::npos) << cp1251::to_utf8(why);
}

// The browser found on the PATH is often a script that starts the real one as
// its child and waits for it: ending the browser ends that child too.
TEST(Browser, ABrowserEndedForSilenceTakesItsChildrenWithIt) {
    test::TempFolder dir;
    const fs::path child_pid = dir.path() / "child.pid";
    publish::Browser browser(
        {script(dir.path(), "wrapper", "sleep 60 &\necho $! > '" + child_pid.string() + "'\nwait").string()},
        dir.path() / "browser.log");
    std::string why;
    EXPECT_FALSE(browser.print("file:///nowhere.htm", dir.path() / "x.pdf", false, std::chrono::seconds(1), why));
    EXPECT_NE(why.find("не ответил вовремя"), std::string::npos) << cp1251::to_utf8(why);
    std::string pid;
    std::ifstream(child_pid) >> pid;
    ASSERT_FALSE(pid.empty());
    // Gone, or a zombie waiting for whoever adopted it.
    const auto gone = [&] {
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t paren = text.rfind(')');
        return !stat.is_open() || text.empty() || (paren != std::string::npos && text.compare(paren, 4, ") Z ") == 0);
    };
    for (int i = 0; i < 100 && !gone(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(gone()) << "the browser's child " << pid << " is still running";
}

}  // namespace
}  // namespace ogl
