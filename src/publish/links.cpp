#include "publish/links.h"

#include <regex>
#include <stdexcept>

#include "common/hex.h"
#include "publish/outline.h"

namespace ogl::publish {

namespace {

// The bytes of a djvused string literal's body (between its quotes).
std::string unescape(std::string_view body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char c = body[++i];
        if (c >= '0' && c <= '7') {
            int value = 0, digits = 0;
            while (digits < 3 && i < body.size() && body[i] >= '0' && body[i] <= '7') {
                value = value * 8 + (body[i] - '0');
                ++i;
                ++digits;
            }
            --i;
            out += static_cast<char>(value & 0xFF);
            continue;
        }
        switch (c) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case 'a': out += '\a'; break;
            default: out += c; break;
        }
    }
    return out;
}

// The folder as the start of a decoded URL path: "/srv/pub архив/".
std::string folder_prefix(const std::filesystem::path& folder) {
    std::string p = folder.lexically_normal().string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p != "/") p += '/';
    return p;
}

// The rest of `url` after the folder, or nothing when it is not a file: URL
// inside the folder. Percent escapes are decoded only to compare.
bool strip_folder(const std::string& url, const std::string& prefix, std::string& rest) {
    constexpr std::string_view kScheme = "file://";
    if (url.compare(0, kScheme.size(), kScheme) != 0) return false;
    const std::string_view path = std::string_view(url).substr(kScheme.size());
    std::size_t j = 0;
    for (char want : prefix) {
        if (j >= path.size()) return false;
        char got = path[j];
        if (got == '%' && j + 2 < path.size() && hex_value(path[j + 1]) >= 0 && hex_value(path[j + 2]) >= 0) {
            got = static_cast<char>(hex_value(path[j + 1]) * 16 + hex_value(path[j + 2]));
            j += 3;
        } else {
            ++j;
        }
        if (got != want) return false;
    }
    if (j >= path.size()) return false;
    rest = std::string(path.substr(j));
    return true;
}

}  // namespace

std::string relative_links(std::string_view ant_script, const std::filesystem::path& folder, int* changed) {
    const std::string prefix = folder_prefix(folder);
    std::string out;
    out.reserve(ant_script.size());
    int count = 0;
    std::size_t i = 0;
    while (i < ant_script.size()) {
        if (ant_script[i] != '"') {
            out += ant_script[i++];
            continue;
        }
        // A string literal: up to the next unescaped quote.
        std::size_t j = i + 1;
        while (j < ant_script.size() && ant_script[j] != '"') j += ant_script[j] == '\\' ? 2 : 1;
        if (j >= ant_script.size()) {
            out.append(ant_script.substr(i));
            break;
        }
        const std::string_view literal = ant_script.substr(i, j + 1 - i);
        std::string rest;
        if (strip_folder(unescape(literal.substr(1, literal.size() - 2)), prefix, rest)) {
            out += djvused_string(rest);
            ++count;
        } else {
            out.append(literal);
        }
        i = j + 1;
    }
    if (changed) *changed = count;
    return out;
}

std::string join_link_pieces(std::string_view ant_script, int* joined) {
    // (maparea "url" "comment" (rect x y w h) rest...)
    static const std::regex kArea(
        R"re(^\(maparea ("(?:[^"\\]|\\.)*") ("(?:[^"\\]|\\.)*") \(rect (\d+) (\d+) (\d+) (\d+)\)(.*)$)re");
    struct Area {
        std::string head;  // url and comment
        long x, y, w, h;
        std::string rest;
        std::string line;     // as the script had it
        bool joined = false;  // pieces were taken into it
    };
    std::string out;
    out.reserve(ant_script.size());
    int count = 0;
    bool open = false;  // an area is held back, waiting for its next piece
    Area held{};
    auto flush = [&] {
        if (!open) return;
        open = false;
        // An area nothing was joined to stays exactly as it was written.
        if (!held.joined) {
            out += held.line;
            out += '\n';
            return;
        }
        out += "(maparea " + held.head + " (rect " + std::to_string(held.x) + ' ' + std::to_string(held.y) + ' ' +
               std::to_string(held.w) + ' ' + std::to_string(held.h) + ')' + held.rest + '\n';
    };
    std::size_t pos = 0;
    while (pos < ant_script.size()) {
        std::size_t end = ant_script.find('\n', pos);
        const bool has_newline = end != std::string_view::npos;
        if (!has_newline) end = ant_script.size();
        const std::string line(ant_script.substr(pos, end - pos));
        pos = has_newline ? end + 1 : end;

        std::smatch m;
        if (has_newline && std::regex_match(line, m, kArea)) {
            try {
                Area a{m[1].str() + ' ' + m[2].str(),
                       std::stol(m[3].str()),
                       std::stol(m[4].str()),
                       std::stol(m[5].str()),
                       std::stol(m[6].str()),
                       m[7].str(),
                       line};
                // A page is far smaller: such a line is left as it is, and
                // no sum of pieces can overflow.
                constexpr long kLargest = 1L << 30;
                if (a.x > kLargest || a.y > kLargest || a.w > kLargest || a.h > kLargest)
                    throw std::out_of_range("area");
                if (open && a.head == held.head && a.rest == held.rest && a.y == held.y && a.h == held.h &&
                    a.x == held.x + held.w) {
                    held.w += a.w;
                    held.joined = true;
                    ++count;
                    continue;
                }
                flush();
                held = std::move(a);
                open = true;
                continue;
            } catch (const std::exception&) {
                // A number out of range: the line stays as it is.
            }
        }
        flush();
        out += line;
        if (has_newline) out += '\n';
    }
    flush();
    if (joined) *joined = count;
    return out;
}

std::string file_url(const std::filesystem::path& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char ch : path.string()) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += ch;
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

}  // namespace ogl::publish
