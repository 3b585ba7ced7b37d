// DjVu documents for the publishing tests, made with the DjVuLibre tools, and
// their outlines read back with djvused.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/cp1251.h"
#include "publish/outline.h"
#include "publish/tools.h"
#include "session/session.h"
#include "spreadsheet/book.h"
#include "temp_folder.h"

namespace ogl::test {

// A session on an archive folder whose name has a space, quotes and Cyrillic
// letters, with an empty contents workbook and the bookmarks folder.
struct PublishArchive {
    // The folder name is written in the program's text and turned into UTF-8 for the file system.
    // Paths with a blank, quotes and Cyrillic letters therefore go through every publishing step.
    TempFolder dir{cp1251::to_utf8("архив \"Тевралин\" 1")};
    NullUi ui;
    // ui is declared before session, so it already exists when session{ui} is built.
    Session session{ui};
    PublishArchive() {
        session.app_folder = dir.path();
        // The workbook gets the archive's content.xls path but no sheets.
        session.content_book = std::make_shared<sheet::Book>(dir.path() / "content.xls");
        std::filesystem::create_directories(dir.path() / "bookmarks");
    }
    std::filesystem::path file(const std::filesystem::path& relative) const { return dir.path() / relative; }
};

// The PATH for one test, put back afterwards.
class PathGuard {
public:
    // The old PATH is remembered only if one was set. The new value replaces it for the length of
    // the test.
    explicit PathGuard(const std::string& value) {
        if (const char* p = std::getenv("PATH")) old_ = p;
        ::setenv("PATH", value.c_str(), 1);
    }
    ~PathGuard() { ::setenv("PATH", old_.c_str(), 1); }
    // Copying is deleted so the saved PATH is put back by exactly one destructor.
    PathGuard(const PathGuard&) = delete;
    PathGuard& operator=(const PathGuard&) = delete;

private:
    std::string old_;
};

// The programs the tests call, or empty paths.
struct DjvuTools {
    // A path stays empty when its program isn't found, and ok() needs all three.
    std::filesystem::path djvused = publish::find_tool("djvused");
    std::filesystem::path cjb2 = publish::find_tool("cjb2");
    std::filesystem::path djvm = publish::find_tool("djvm");
    bool ok() const { return !djvused.empty() && !cjb2.empty() && !djvm.empty(); }
};

// Whether there is no browser for publishing to print with: neither the
// headless shell nor the browser itself.
inline bool no_printer() {
    return publish::find_tool("chromium-headless-shell").empty() && publish::find_tool("chromium").empty();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode writes the bytes as given, with no line-end changes.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A document of `pages` copies of one 8x8 page.
inline void make_djvu(const DjvuTools& t, const std::filesystem::path& out, int pages) {
    const std::filesystem::path dir = out.parent_path();
    // Both scratch files sit next to the output and are removed at the end.
    const std::filesystem::path pbm = dir / ".page.pbm", page = dir / ".page.djvu";
    // A plain-text P1 bitmap of 8 by 8 pixels, one digit per pixel.
    write_file(pbm, "P1\n8 8\n11111111\n10000001\n10111101\n10100101\n10100101\n10111101\n10000001\n11111111\n");
    // ASSERT_TRUE in a void function returns on failure, which leaves the scratch files behind.
    ASSERT_TRUE(publish::run_tool({t.cjb2.string(), pbm.string(), page.string()}).ok());
    // djvm -c bundles the same one-page file once per page, so pages = 3 gives a three-page
    // document.
    std::vector<std::string> argv = {t.djvm.string(), "-c", out.string()};
    for (int i = 0; i < pages; ++i) argv.push_back(page.string());
    ASSERT_TRUE(publish::run_tool(argv).ok());
    std::filesystem::remove(pbm);
    std::filesystem::remove(page);
}

inline int page_count(const DjvuTools& t, const std::filesystem::path& file) {
    const auto r = publish::run_tool({t.djvused.string(), file.string(), "-e", "n"});
    // For "n", djvused prints the page count. A failed run gives -1, and output that is not a
    // number makes stoi throw.
    return r.ok() ? std::stoi(r.out) : -1;
}

// The outline printed by `djvused -u -e print-outline`, as a tree.
class PrintedOutline {
public:
    // A small recursive-descent reader for the parenthesised text that djvused prints.
    explicit PrintedOutline(std::string text) : s_(std::move(text)) {}

    publish::Outline parse() {
        publish::Outline out;
        skip();
        // Empty or blank output means the file has no outline, which gives an empty tree.
        if (pos_ >= s_.size()) return out;  // no outline
        expect('(');
        // The top form must be "(bookmarks" followed by items; anything else throws with the whole
        // text.
        if (word() != "bookmarks") throw std::runtime_error("not an outline: " + s_);
        while (skip(), peek() == '(') out.push_back(item());
        expect(')');
        return out;
    }

private:
    // An item is its title string, then its url string, then any nested items.
    publish::OutlineItem item() {
        expect('(');
        publish::OutlineItem it;
        it.title = string();
        it.url = string();
        while (skip(), peek() == '(') it.children.push_back(item());
        expect(')');
        return it;
    }
    std::string string() {
        skip();
        expect('"');
        std::string out;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            char c = s_[pos_++];
            // Escapes work as follows. Up to three octal digits make one byte: \321\202 gives the
            // bytes 0xD1 0x82. \n and \t become control characters. Any other escaped character,
            // such as \" or \\, stands for itself.
            if (c == '\\' && pos_ < s_.size()) {
                c = s_[pos_++];
                if (c >= '0' && c <= '7') {
                    int v = c - '0';
                    for (int k = 0; k < 2 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++k)
                        v = v * 8 + (s_[pos_++] - '0');
                    c = static_cast<char>(v);
                } else if (c == 'n') {
                    c = '\n';
                } else if (c == 't') {
                    c = '\t';
                }
            }
            out += c;
        }
        expect('"');
        return out;
    }
    std::string word() {
        std::string w;
        while (pos_ < s_.size() && s_[pos_] >= 'a' && s_[pos_] <= 'z') w += s_[pos_++];
        return w;
    }
    void skip() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\t' || s_[pos_] == '\r'))
            ++pos_;
    }
    // A '\0' at the end stops the item loops and makes expect throw.
    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    void expect(char c) {
        // expect skips blanks first, so callers need not skip them.
        skip();
        if (peek() != c) throw std::runtime_error(std::string("expected ") + c + " in: " + s_);
        ++pos_;
    }

    std::string s_;
    std::size_t pos_ = 0;
};

inline publish::Outline read_outline(const DjvuTools& t, const std::filesystem::path& file) {
    // The -u switch asks djvused for UTF-8 text. A failed run throws with its error output.
    const auto r = publish::run_tool({t.djvused.string(), file.string(), "-u", "-e", "print-outline"});
    if (!r.ok()) throw std::runtime_error("djvused print-outline failed: " + r.err);
    return PrintedOutline(r.out).parse();
}

// A tree as indented lines, for readable failures.
inline void dump(const publish::Outline& o, std::string& out, int depth = 0) {
    for (const auto& it : o) {
        // Each level is indented by two more spaces.
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + it.title + " -> " + it.url + "\n";
        dump(it.children, out, depth + 1);
    }
}
inline std::string dump(const publish::Outline& o) {
    std::string out;
    dump(o, out);
    return out;
}

}  // namespace ogl::test
