/*
 * Turns a Windows-1251 bookmarks page into an Outline tree, and writes such a tree as a djvused
 * script. parse_bookmarks scans the HTML once, tag by tag. It keeps a stack of open lists and the
 * entry whose title is being collected, building a temporary tree of owned Nodes. finish then
 * converts each node's raw bytes to UTF-8, decodes entities and collapses spaces, producing
 * OutlineItems. djvused_string quotes bytes for the script, and write_items nests each item's
 * children inside that item's own parentheses.
 */
#include "publish/outline.h"

#include <cstdint>
#include <memory>

#include "common/cp1251.h"

namespace ogl::publish {

namespace {

// Only ASCII is tested: Windows-1251 letters above 0x7F never count as letters, so tag names and
// attribute keys are ASCII only.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_alnum(char c) { return is_alpha(c) || (c >= '0' && c <= '9'); }
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct NamedEntity {
    const char* name;
    char32_t cp;
};

// The entities a page of the archive may carry: the markup ones and the
// typographic characters of Russian texts.
constexpr NamedEntity kEntities[] = {
    {"amp", U'&'},      {"lt", U'<'},       {"gt", U'>'},      {"quot", U'"'},    {"apos", U'\''},
    {"nbsp", 0x00A0},   {"laquo", 0x00AB},  {"raquo", 0x00BB}, {"mdash", 0x2014}, {"ndash", 0x2013},
    {"hellip", 0x2026}, {"copy", 0x00A9},   {"reg", 0x00AE},   {"shy", 0x00AD},   {"bull", 0x2022},
    {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E}, {"lsquo", 0x2018}, {"rsquo", 0x2019},
    {"sbquo", 0x201A},  {"numero", 0x2116}, {"deg", 0x00B0},   {"sect", 0x00A7},  {"middot", 0x00B7},
    {"times", 0x00D7},  {"minus", 0x2212},  {"trade", 0x2122}, {"euro", 0x20AC},  {"plusmn", 0x00B1},
};

// Decodes the HTML entities of a UTF-8 text; an unknown or malformed one stays
// as it is.
std::string decode_entities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const std::size_t semi = text.find(';', i + 1);
        // An '&' is taken as an entity only when a ';' follows within 12 bytes. Otherwise it is
        // copied and the scan goes on, so "AT&T" stays as written.
        if (semi == std::string_view::npos || semi - i > 12) {
            out += text[i++];
            continue;
        }
        const std::string_view body = text.substr(i + 1, semi - i - 1);
        char32_t cp = 0;
        bool ok = false;
        // Numeric form: "&#171;" and "&#xAB;" both give U+00AB. "&#x;" has no digits and stays as
        // written.
        if (body.size() >= 2 && body[0] == '#') {
            const bool hex = body[1] == 'x' || body[1] == 'X';
            const std::string_view digits = body.substr(hex ? 2 : 1);
            std::uint32_t value = 0;
            ok = !digits.empty();
            for (char c : digits) {
                int d;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                else {
                    ok = false;
                    break;
                }
                value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
                // Clamping keeps the 32-bit value from wrapping, so "&#4294967297;" becomes U+FFFD
                // instead of wrapping to 1.
                if (value > 0x10FFFF) value = 0x110000;  // stays out of range
            }
            cp = value;
            // No code point, a surrogate or nothing at all: the replacement character.
            if (ok && (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) cp = 0xFFFD;
        } else {
            // Names match case-sensitively, so "&AMP;" stays as written.
            for (const NamedEntity& e : kEntities)
                if (body == e.name) {
                    cp = e.cp;
                    ok = true;
                    break;
                }
        }
        if (!ok) {
            // Only the '&' is copied and the scan restarts right after it, so a later '&' before
            // the ';' is still seen.
            out += text[i++];
            continue;
        }
        cp1251::append_utf8(out, cp);
        i = semi + 1;
    }
    return out;
}

// Runs of HTML white space become one space; none at either end.
std::string collapse_spaces(std::string_view text) {
    std::string out;
    // pending is set only once something has been written, so leading blanks vanish. Trailing
    // blanks set it, but no character follows to emit the space, so " a \n b " gives "a b".
    bool pending = false;
    for (char c : text) {
        if (is_space(c)) {
            pending = !out.empty();
            continue;
        }
        if (pending) out += ' ';
        pending = false;
        out += c;
    }
    return out;
}

// The value of attribute `name` inside a tag's text (after its name), or
// nothing when absent.
bool attribute(std::string_view tag, std::string_view name, std::string& value) {
    // Walks name[=value] pairs: a value may be double-quoted, single-quoted, or bare up to a blank
    // or '>'. A name without '=' gets an empty value. Keys are lowercased, so `name` must be
    // lowercase, and the first match wins.
    std::size_t i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && (is_space(tag[i]) || tag[i] == '/')) ++i;
        const std::size_t start = i;
        while (i < tag.size() && !is_space(tag[i]) && tag[i] != '=' && tag[i] != '>' && tag[i] != '/') ++i;
        std::string key;
        for (std::size_t k = start; k < i; ++k) key += ascii_lower(tag[k]);
        while (i < tag.size() && is_space(tag[i])) ++i;
        std::string val;
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && is_space(tag[i])) ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const char q = tag[i++];
                const std::size_t end = tag.find(q, i);
                // An unclosed quote makes the rest of the tag the value.
                val = std::string(tag.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
                i = end == std::string_view::npos ? tag.size() : end + 1;
            } else {
                const std::size_t vs = i;
                while (i < tag.size() && !is_space(tag[i]) && tag[i] != '>') ++i;
                val = std::string(tag.substr(vs, i - vs));
            }
        }
        if (key.empty()) {
            // A character that cannot start a key, such as '=', would otherwise leave i where it
            // was and loop without end.
            if (i == start) ++i;  // a stray character: step over it
            continue;
        }
        if (key == name) {
            value = std::move(val);
            return true;
        }
    }
    return false;
}

// The tree while it is read: entries own their children.
struct Node {
    std::string raw_title;  // Windows-1251, tags dropped
    std::string url;
    // Separates an entry with no <a href> from one whose href is empty; finish turns both into
    // "#".
    bool has_url = false;
    std::vector<std::unique_ptr<Node>> children;
};

// Recursive, so its depth follows how parse_bookmarks nests lists. Bytes become UTF-8 before
// entities are decoded, so decoded characters join UTF-8 text. An &nbsp; survives as U+00A0,
// because collapse_spaces knows only ASCII blanks.
OutlineItem finish(const Node& node) {
    OutlineItem item;
    item.title = collapse_spaces(decode_entities(cp1251::to_utf8(node.raw_title)));
    item.url = node.has_url ? decode_entities(cp1251::to_utf8(node.url)) : std::string("#");
    if (item.url.empty()) item.url = "#";
    for (const auto& child : node.children) item.children.push_back(finish(*child));
    return item;
}

}  // namespace

Outline parse_bookmarks(std::string_view html) {
    Node root;
    // The open lists, each given by the node whose children it adds; empty
    // before the first "<ul>" (entries there go to the root).
    std::vector<Node*> lists;
    Node* entry = nullptr;  // the entry whose title is being read

    auto current_list = [&]() -> Node* { return lists.empty() ? &root : lists.back(); };

    std::size_t i = 0;
    while (i < html.size()) {
        const char c = html[i];
        // '<' counts as a tag only before a letter, '/' or '!', so "a < b" in a title stays in the
        // text.
        const bool tag_start =
            c == '<' && i + 1 < html.size() && (is_alpha(html[i + 1]) || html[i + 1] == '/' || html[i + 1] == '!');
        if (!tag_start) {
            // Every byte outside tags goes to the open entry's title, including text after </a>;
            // the inline tags themselves are dropped.
            if (entry) entry->raw_title += c;
            ++i;
            continue;
        }
        if (html.compare(i, 4, "<!--") == 0) {
            const std::size_t end = html.find("-->", i + 4);
            // An unclosed comment swallows the rest of the page.
            i = end == std::string_view::npos ? html.size() : end + 3;
            continue;
        }
        // The tag's end: the first '>' outside quotes.
        std::size_t j = i + 1;
        char quote = 0;
        // Quotes are tracked so that a '>' inside a value, as in title="a>b", does not end the
        // tag.
        while (j < html.size() && (quote || html[j] != '>')) {
            if (quote && html[j] == quote)
                quote = 0;
            else if (!quote && (html[j] == '"' || html[j] == '\''))
                quote = html[j];
            ++j;
        }
        const std::string_view tag = html.substr(i + 1, (j < html.size() ? j : html.size()) - i - 1);
        // An unclosed tag runs to the end of the page and ends the scan.
        i = j < html.size() ? j + 1 : html.size();

        std::size_t k = 0;
        const bool closing = !tag.empty() && tag[0] == '/';
        if (closing) ++k;
        std::string name;
        while (k < tag.size() && is_alnum(tag[k])) name += ascii_lower(tag[k++]);
        const std::string_view rest = tag.substr(k);

        if (name == "ul") {
            // Any <ul> or </ul> ends the current title, so text after a nested list is not added
            // to the entry above it.
            entry = nullptr;
            if (closing) {
                if (!lists.empty()) lists.pop_back();
                continue;
            }
            // The first <ul> stands for the root itself, so top-level entries become the root's
            // children.
            if (lists.empty()) {
                lists.push_back(&root);
                continue;
            }
            Node* owner = current_list();
            // A nested list belongs to the last entry of the enclosing list. With no entry yet, or
            // once kMaxDepth lists are open, it reuses the enclosing list's owner, so its entries
            // become siblings there.
            if (static_cast<int>(lists.size()) < kMaxDepth && !owner->children.empty())
                owner = owner->children.back().get();
            lists.push_back(owner);
        } else if (name == "li") {
            // </li> ends the title but leaves the list open; an <li> without one is ended by the
            // next <li>.
            if (closing) {
                entry = nullptr;
                continue;
            }
            Node* list = current_list();
            // Each <li> opens a new entry in the innermost open list, titled by the text that
            // follows it.
            list->children.push_back(std::make_unique<Node>());
            entry = list->children.back().get();
        } else if (name == "a" && !closing && entry && !entry->has_url) {
            std::string href;
            if (attribute(rest, "href", href)) {
                entry->url = href;
                entry->has_url = true;
            }
        } else if (name == "br" && entry) {
            // <br> becomes a space so words on separate lines do not run together; collapse_spaces
            // later merges it with neighbouring blanks.
            entry->raw_title += ' ';
        }
    }

    Outline outline;
    // The root is never an item itself; its children form the outline's top level.
    for (const auto& child : root.children) outline.push_back(finish(*child));
    return outline;
}

std::string djvused_string(std::string_view bytes) {
    static const char kOctal[] = "01234567";
    std::string out = "\"";
    // Each byte is handled alone, so the UTF-8 letter "я" (D1 8F) becomes \321\217 and djvused
    // gets the same bytes back.
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c >= 0x7F) {
            out += '\\';
            // Three octal digits always suffice, since the top two bits fit in one digit: 0x7F
            // gives \177.
            out += kOctal[(c >> 6) & 7];
            out += kOctal[(c >> 3) & 7];
            out += kOctal[c & 7];
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

namespace {

// Each item starts a new line indented by its depth, and its children are written before its
// closing parenthesis, so the script nests exactly as the tree does.
void write_items(const Outline& items, int depth, std::string& out) {
    for (std::size_t n = 0; n < items.size(); ++n) {
        const OutlineItem& item = items[n];
        out += '\n';
        out.append(static_cast<std::size_t>(depth), ' ');
        out += '(' + djvused_string(item.title) + ' ' + djvused_string(item.url);
        write_items(item.children, depth + 1, out);
        out += ')';
    }
}

}  // namespace

std::string outline_script(const Outline& outline) {
    if (outline.empty()) return "remove-outline\n";
    std::string out = "set-outline\n(bookmarks";
    write_items(outline, 1, out);
    out += ")\n.\n";
    return out;
}

}  // namespace ogl::publish
