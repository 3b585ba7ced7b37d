// The archive pages of the sample archive as a browser shows them: headless
// Chromium opens all_content.htm, all_authors.htm and all_rubriks.htm after
// collect, index and build, and a script run in the page reports every picture
// that did not load, every internal link without its anchor, and whether the
// style sheet applies. Skipped when Chromium is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "common/lines.h"
#include "run_cli.h"
#include "temp_folder.h"

namespace ogl {
namespace {

namespace fs = std::filesystem;

// Appended to a copy of the page: after the page and its pictures have
// loaded, writes what it found into <pre id="ogl-check">, one fact a line.
constexpr const char* kCheckScript = R"(
<script>
window.addEventListener('load', function () {
  var broken = [], missing = [];
  var images = document.images;
  for (var i = 0; i < images.length; ++i)
    if (!images[i].complete || images[i].naturalWidth === 0) broken.push(images[i].getAttribute('src'));
  var links = document.querySelectorAll('a[href^="#"]');
  for (var j = 0; j < links.length; ++j) {
    var id = decodeURIComponent(links[j].getAttribute('href').substring(1));
    if (!document.getElementById(id) && document.getElementsByName(id).length === 0) missing.push(id);
  }
  var out = document.createElement('pre');
  out.id = 'ogl-check';
  out.textContent = '\nimages ' + images.length + '\nbroken ' + broken.join(' ') + '\nlinks ' + links.length +
      '\nmissing ' + missing.join(' ') + '\nbackground ' + getComputedStyle(document.body).backgroundColor + '\n';
  document.body.appendChild(out);
});
</script>
)";

std::string find_chromium() {
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
        const std::string cmd = std::string("command -v ") + name + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) return name;
    }
    return {};
}

// Standard output of the command (arguments are ours: paths in a scratch folder).
std::string run(const std::string& command) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

struct PageCheck {
    int images = -1;
    std::string broken;
    int links = -1;
    std::string missing;
    std::string background;
};

PageCheck parse(const std::string& dom) {
    PageCheck c;
    const auto begin = dom.find("<pre id=\"ogl-check\">");
    if (begin == std::string::npos) return c;
    std::istringstream in(dom.substr(begin, dom.find("</pre>", begin) - begin));
    std::string line;
    while (std::getline(in, line)) {
        const auto space = line.find(' ');
        const std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "images") c.images = std::stoi(value);
        if (key == "broken") c.broken = value;
        if (key == "links") c.links = std::stoi(value);
        if (key == "missing") c.missing = value;
        if (key == "background") c.background = value;
    }
    return c;
}

class PagesInBrowser : public ::testing::Test {
protected:
    void SetUp() override {
        chromium_ = find_chromium();
        if (chromium_.empty())
            GTEST_SKIP()
                << "Chromium is not installed (apt-get install chromium): the pages are not opened in a browser";
        folder_ = scratch_.path() / "archive";
        fs::copy(fs::path(OGL_SOURCE_DIR) / "examples/archive", folder_, fs::copy_options::recursive);
        std::vector<std::string> collect = {"--folder", folder_.string(), "--quiet", "collect", "--interpolate"};
        for (const auto& e : fs::directory_iterator(folder_ / "issues")) collect.push_back(e.path().string());
        ASSERT_EQ(test::run_cli(collect).status, 0);
        ASSERT_EQ(test::run_cli({"--folder", folder_.string(), "--quiet", "index"}).status, 0);
        ASSERT_EQ(test::run_cli({"--folder", folder_.string(), "--quiet", "build"}).status, 0);
    }
    PageCheck open(const std::string& page) {
        const fs::path copy = folder_ / ("check-" + page);
        write_file_atomic(copy, read_file(folder_ / page) + kCheckScript);
        const std::string command = "timeout 120 " + chromium_ +
                                    " --headless --no-sandbox --disable-gpu --allow-file-access-from-files"
                                    " --virtual-time-budget=10000 --dump-dom 'file://" +
                                    copy.string() + "' 2>/dev/null";
        return parse(run(command));
    }

    std::string chromium_;
    test::TempFolder scratch_;
    fs::path folder_;
};

TEST_F(PagesInBrowser, EveryPictureLoadsEveryInternalLinkFindsItsAnchorAndTheStyleApplies) {
    struct Case {
        const char* page;
        int least_images;  // covers, stand-ins, group pictures
        int least_links;
    };
    // all_content.htm: the covers of 1992 (eleven: 5-6 is one) and 1995 and
    // one cover per issue section; all_authors.htm: no pictures.
    const Case cases[] = {{"all_content.htm", 23 + 12, 20}, {"all_authors.htm", 0, 20}, {"all_rubriks.htm", 4, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const PageCheck got = open(c.page);
        ASSERT_GE(got.images, 0) << "the page's check did not run in Chromium";
        EXPECT_GE(got.images, c.least_images);
        EXPECT_EQ(got.broken, "");
        EXPECT_GE(got.links, c.least_links);
        EXPECT_EQ(got.missing, "");
        EXPECT_EQ(got.background, "rgb(253, 252, 248)") << "all_content.css does not apply";
    }
}

}  // namespace
}  // namespace ogl
