/*
 * Parses and serializes package parts with pugixml, finds elements and attributes by local name
 * whatever their namespace prefix, reads relationship parts into Relationship values with targets
 * resolved to package part names, and converts between the "_xHHHH_" escapes of spreadsheet texts
 * and UTF-8. parse_xml and serialize form the round trip of a part: the declaration kept when
 * parsing is rewritten to say UTF-8 when saving. decode_escapes joins escaped surrogate pairs into
 * one code point, and encode_escapes escapes control bytes and any underscore that would otherwise
 * read back as an escape, so a text encoded and then decoded comes back unchanged.
 */
#include "spreadsheet/xlsx/package.h"

#include "common/cp1251.h"
#include "common/hex.h"

#include <algorithm>
#include <cstring>

namespace ogl::sheet::xlsx {

namespace {

// What pugixml found wrong, in Russian.
const char* xml_fault(pugi::xml_parse_status status) {
    // Statuses not listed here, such as I/O or internal errors, get the general wording.
    switch (status) {
        case pugi::status_out_of_memory: return "не хватает памяти";
        case pugi::status_unrecognized_tag: return "непонятный тег";
        case pugi::status_bad_pi: return "искажённая инструкция обработки";
        case pugi::status_bad_comment: return "искажённый комментарий";
        case pugi::status_bad_cdata: return "искажённый раздел CDATA";
        case pugi::status_bad_doctype: return "искажённое объявление типа документа";
        case pugi::status_bad_pcdata: return "искажённый текст";
        case pugi::status_bad_start_element: return "искажённый открывающий тег";
        case pugi::status_bad_attribute: return "искажённый атрибут";
        case pugi::status_bad_end_element: return "искажённый закрывающий тег";
        case pugi::status_end_element_mismatch: return "закрывающий тег не соответствует открывающему";
        case pugi::status_no_document_element: return "нет корневого элемента";
        default: return "ошибка разбора";
    }
}

}  // namespace

void parse_xml(pugi::xml_document& doc, const std::string& bytes, const std::string& part) {
    // Whitespace-only texts matter in cells ("<t> </t>"); the declaration is
    // kept so that a part written back starts as it did.
    const unsigned flags = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
    // encoding_auto lets pugixml detect a UTF-16 part and hold it as UTF-8, which is why serialize
    // rewrites the encoding its declaration names.
    const pugi::xml_parse_result res = doc.load_buffer(bytes.data(), bytes.size(), flags, pugi::encoding_auto);
    if (!res)
        throw SheetError("часть " + part + " содержит ошибку XML (" + xml_fault(res.status) + ", байт " +
                         std::to_string(res.offset) + "; pugixml: " + res.description() + ")");
    if (!doc.document_element()) throw SheetError("часть " + part + " пуста");
}

// "x:sheet" gives "sheet"; a name without a colon comes back whole. The view points into pugixml's
// storage and lives only as long as the node.
std::string_view local_name(const char* name) {
    std::string_view s(name);
    const auto colon = s.find(':');
    return colon == std::string_view::npos ? s : s.substr(colon + 1);
}

// The colon is kept so callers can prepend the prefix directly: for a root "x:sst", "x:" + "si"
// names a new element in the root's namespace.
std::string prefix_of(const pugi::xml_node& node) {
    std::string_view s(node.name());
    const auto colon = s.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(s.substr(0, colon + 1));
}

// Looks only at direct children and returns the first match in document order; text and comment
// nodes are skipped, and the result is an empty (false) node when nothing matches.
pugi::xml_node child(const pugi::xml_node& node, std::string_view local) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && local_name(c.name()) == local) return c;
    return {};
}

pugi::xml_attribute attribute(const pugi::xml_node& node, std::string_view local) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        std::string_view n(a.name());
        // Namespace declarations are skipped so that "xmlns:t" is not taken for an attribute named
        // "t".
        if (n.substr(0, 6) == "xmlns:") continue;
        if (local_name(a.name()) == local) return a;
    }
    return {};
}

// The '/' before the suffix must be there: with suffix "sheet", a type ending ".../worksheet"
// fails because the character before is 'k'. A type equal to the suffix alone also fails, since
// the size test is strict.
bool has_type(const Relationship& rel, std::string_view suffix) {
    const std::string_view t(rel.type);
    return t.size() > suffix.size() && t[t.size() - suffix.size() - 1] == '/' &&
           t.substr(t.size() - suffix.size()) == suffix;
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", a part at the root "book.xml" gives
// "_rels/book.xml.rels", and the empty source "" gives the package's own "_rels/.rels".
std::string rels_part_of(const std::string& part) {
    const auto slash = part.rfind('/');
    if (slash == std::string::npos) return "_rels/" + part + ".rels";
    return part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
}

// A target starting with '/' is package-absolute and loses the slash; any other target is joined
// to the folder of the source part. For the source "xl/workbook.xml", "worksheets/sheet1.xml"
// becomes "xl/worksheets/sheet1.xml", "../docProps/app.xml" becomes "docProps/app.xml" and
// "/xl/styles.xml" becomes "xl/styles.xml". The result never has a leading slash or empty
// segments.
std::string resolve_target(const std::string& source_part, std::string_view target) {
    std::string joined;
    if (!target.empty() && target[0] == '/') {
        joined = std::string(target.substr(1));
    } else {
        const auto slash = source_part.rfind('/');
        joined = (slash == std::string::npos ? std::string() : source_part.substr(0, slash + 1)) + std::string(target);
    }
    // Normalize "." and ".." segments.
    std::vector<std::string> segments;
    std::size_t start = 0;
    // "<=" lets the segment after the last slash be taken; start = end + 1 then passes the size
    // and ends the loop.
    while (start <= joined.size()) {
        auto end = joined.find('/', start);
        if (end == std::string::npos) end = joined.size();
        const std::string seg = joined.substr(start, end - start);
        if (seg == "..") {
            // ".." above the package root is dropped instead of failing.
            if (!segments.empty()) segments.pop_back();
        } else if (!seg.empty() && seg != ".") {
            segments.push_back(seg);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& s : segments) {
        if (!out.empty()) out += '/';
        out += s;
    }
    return out;
}

// Attributes are read by their exact unprefixed names; a missing one reads as "". External
// targets, such as links, are kept verbatim because they are not part names.
std::vector<Relationship> parse_relationships(const pugi::xml_document& doc, const std::string& source_part) {
    std::vector<Relationship> out;
    for (pugi::xml_node r = doc.document_element().first_child(); r; r = r.next_sibling()) {
        if (r.type() != pugi::node_element || local_name(r.name()) != "Relationship") continue;
        Relationship rel;
        rel.id = r.attribute("Id").value();
        rel.type = r.attribute("Type").value();
        rel.external = std::strcmp(r.attribute("TargetMode").value(), "External") == 0;
        rel.target =
            rel.external ? r.attribute("Target").value() : resolve_target(source_part, r.attribute("Target").value());
        out.push_back(std::move(rel));
    }
    return out;
}

namespace {

// Whether s[i..] is "_xHHHH_"; gives the code unit.
bool escape_at(std::string_view s, std::size_t i, unsigned& unit) {
    // An escape is exactly seven characters: "_x000D_" gives unit 0x000D.
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
    unit = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int h = hex_value(s[k]);
        if (h < 0) return false;
        unit = unit * 16 + static_cast<unsigned>(h);
    }
    return true;
}

}  // namespace

std::string decode_escapes(std::string_view s) {
    // Text with no "_x" cannot hold an escape and is copied unchanged.
    if (s.find("_x") == std::string_view::npos) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned unit = 0;
        if (escape_at(s, i, unit)) {
            // A surrogate pair comes as two escapes.
            unsigned low = 0;
            // "_xD83D__xDE00_" is a high and a low half: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
            // one character taking 14 bytes of input.
            if (unit >= 0xD800 && unit < 0xDC00 && escape_at(s, i + 7, low) && low >= 0xDC00 && low < 0xE000) {
                cp1251::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 14;
                continue;
            }
            // A lone surrogate half cannot be written in UTF-8, so it becomes '?'.
            cp1251::append_utf8(out, (unit >= 0xD800 && unit < 0xE000) ? U'?' : static_cast<char32_t>(unit));
            i += 7;
            continue;
        }
        // Bytes outside escapes are copied one by one, so multibyte UTF-8 sequences pass through
        // intact.
        out.push_back(s[i++]);
    }
    return out;
}

std::string encode_escapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    static const char* hex = "0123456789ABCDEF";
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned unit = 0;
        // Tab and newline stay because XML carries them; any other byte below 0x20, such as 0x0D,
        // becomes "_x000D_".
        const bool control = c < 0x20 && c != '\t' && c != '\n';
        // An underscore that starts something decode_escapes would read as an escape becomes
        // "_x005F_"; the rest of that pattern follows as plain characters, so decoding returns the
        // original text.
        if (control || (c == '_' && escape_at(s, i, unit))) {
            out += "_x00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
            out.push_back('_');
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// Quotes need escaping only in attributes, whose values are written in double quotes. Newlines and
// tabs in attributes go as character references because XML attribute-value normalization would
// turn them into spaces; in text content they stay literal.
void append_escaped(std::string& out, std::string_view text, bool attr) {
    for (char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"':
                if (attr)
                    out += "&quot;";
                else
                    out.push_back(ch);
                break;
            case '\n':
                if (attr)
                    out += "&#10;";
                else
                    out.push_back(ch);
                break;
            case '\t':
                if (attr)
                    out += "&#9;";
                else
                    out.push_back(ch);
                break;
            default: out.push_back(ch);
        }
    }
}

namespace {

// Collects pugixml's output in memory.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

}  // namespace

// The encoding is set to UTF-8 because the output always is UTF-8. format_no_declaration keeps
// pugixml from adding a declaration of its own, while a declaration node the document kept is
// still written; format_raw adds no indentation.
std::string serialize(const pugi::xml_document& doc) {
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_declaration)
            if (pugi::xml_attribute enc = n.attribute("encoding")) enc.set_value("UTF-8");
    StringWriter w;
    doc.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(w.out);
}

// Only 'A'..'Z' are folded; every other byte, including UTF-8 sequences, must match exactly, and
// names of different lengths never match.
bool same_part(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace ogl::sheet::xlsx
