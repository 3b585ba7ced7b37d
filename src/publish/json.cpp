/*
 * Parses one JSON text into a JsonValue tree and quotes text back into JSON. The Reader is a
 * recursive-descent parser that walks a string_view with a single cursor `at_`, and every method
 * advances that cursor past what it consumed. parse_json resets the output, then asks document for
 * one value that fills the whole input. value looks at the first non-blank character and hands off
 * to object, array, string, number or the literal words. Numbers are kept as their written text
 * and strings as UTF-8; JsonValue's lookups scan an object's members in order.
 */
#include "publish/json.h"

#include <cstdio>

#include "common/cp1251.h"

namespace ogl::publish {
namespace {

// Holds only a view of the text, which must outlive the reader; after a false, whatever was read
// so far stays in the output.
class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    bool document(JsonValue& out) {
        if (!value(out, 0)) return false;
        blanks();
        // Blanks after the value are allowed, but any other byte left over fails the whole
        // document, so "{} x" is refused.
        return at_ == s_.size();
    }

private:
    void blanks() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
    }
    bool take(char c) {
        blanks();
        if (at_ < s_.size() && s_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Unlike take, word skips no blanks, because value has already skipped them. It checks only
    // the prefix, so "trueish" reads as true and the leftover "ish" is then rejected by the
    // caller.
    bool word(std::string_view w) {
        if (s_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }

    bool value(JsonValue& out, int depth) {
        // Bounds recursion: each array or object passes depth + 1 to its contents, so a value at
        // depth 65 is refused before anything is read.
        if (depth > 64) return false;
        blanks();
        if (at_ >= s_.size()) return false;
        const char c = s_[at_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out.type = JsonValue::Type::String;
            return string(out.text);
        }
        if (c == 't' || c == 'f') {
            out.type = JsonValue::Type::Bool;
            out.flag = c == 't';
            return word(out.flag ? "true" : "false");
        }
        if (c == 'n') {
            out.type = JsonValue::Type::Null;
            return word("null");
        }
        // Anything else, a stray character included, falls to number, which rejects it when no
        // digit follows the optional minus.
        return number(out);
    }

    bool object(JsonValue& out, int depth) {
        out.type = JsonValue::Type::Object;
        ++at_;
        // The ++at_ above steps over the '{' that value saw; taking '}' at once accepts both {}
        // and { }.
        if (take('}')) return true;
        while (true) {
            blanks();
            std::pair<std::string, JsonValue> member;
            // A key must be a quoted string, and blanks may precede it. Duplicate keys are all
            // kept, in order.
            if (at_ >= s_.size() || s_[at_] != '"' || !string(member.first) || !take(':') ||
                !value(member.second, depth + 1))
                return false;
            out.members.push_back(std::move(member));
            if (take('}')) return true;
            // After each member only '}' or ',' may follow, so {"a":1,} fails when the next key is
            // expected.
            if (!take(',')) return false;
        }
    }

    bool array(JsonValue& out, int depth) {
        out.type = JsonValue::Type::Array;
        ++at_;
        if (take(']')) return true;
        while (true) {
            JsonValue item;
            // A trailing comma, as in [1,], fails here: value meets ']' and hands it to number.
            if (!value(item, depth + 1)) return false;
            out.items.push_back(std::move(item));
            if (take(']')) return true;
            if (!take(',')) return false;
        }
    }

    // Takes the longest run of digits, '.', 'e', 'E', '+' and '-', then checks only that a digit
    // comes first after an optional minus. So "-5" and "1.5e3" pass, while ".5" and "-" fail.
    bool number(JsonValue& out) {
        const std::size_t start = at_;
        if (at_ < s_.size() && s_[at_] == '-') ++at_;
        const std::size_t digits = at_;
        while (at_ < s_.size() && ((s_[at_] >= '0' && s_[at_] <= '9') || s_[at_] == '.' || s_[at_] == 'e' ||
                                   s_[at_] == 'E' || s_[at_] == '+' || s_[at_] == '-'))
            ++at_;
        if (at_ == digits || s_[digits] < '0' || s_[digits] > '9') return false;
        out.type = JsonValue::Type::Number;
        out.text = std::string(s_.substr(start, at_ - start));
        return true;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    // Reads exactly four hex digits into a UTF-16 code unit; "00e9" gives 0xE9. Fewer than four
    // bytes left, or a non-hex digit, fails the string.
    bool code_unit(std::uint32_t& u) {
        if (at_ + 4 > s_.size()) return false;
        u = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex(s_[at_ + static_cast<std::size_t>(i)]);
            if (h < 0) return false;
            u = u * 16 + static_cast<std::uint32_t>(h);
        }
        at_ += 4;
        return true;
    }

    // A string from its opening quote; the long runs without escapes (a
    // piece of a PDF in base64) are taken whole.
    bool string(std::string& out) {
        ++at_;
        while (true) {
            // Jumps to the next quote or backslash, so the bytes between them are appended in one
            // piece. No closing quote at all fails the string.
            const std::size_t stop = s_.find_first_of("\"\\", at_);
            if (stop == std::string_view::npos) return false;
            out.append(s_.data() + at_, stop - at_);
            at_ = stop + 1;
            if (s_[stop] == '"') return true;
            // A backslash as the last byte leaves no escape to read.
            if (at_ >= s_.size()) return false;
            const char e = s_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/': out += e; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t u = 0;
                    if (!code_unit(u)) return false;
                    if (u >= 0xD800 && u <= 0xDBFF && s_.substr(at_, 2) == "\\u") {
                        const std::size_t back = at_;
                        at_ += 2;
                        std::uint32_t low = 0;
                        if (!code_unit(low)) return false;
                        if (low >= 0xDC00 && low <= 0xDFFF)
                            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                        else
                            at_ = back;  // a lone half; the next escape is read on its own
                    }
                    // A surrogate still unpaired, high or low, is written as U+FFFD, so no
                    // surrogate code point reaches append_utf8.
                    cp1251::append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
                    break;
                }
                // Any other escape letter, such as \x, fails the string.
                default: return false;
            }
        }
    }

    std::string_view s_;
    std::size_t at_ = 0;
};

}  // namespace

const JsonValue* JsonValue::get(std::string_view key) const {
    // Any non-object gives nullptr, so a missing member at any level can be tested with one null
    // check.
    if (type != Type::Object) return nullptr;
    for (const auto& [name, value] : members)
        if (name == key) return &value;
    return nullptr;
}

std::string JsonValue::string_of(std::string_view key) const {
    const JsonValue* v = get(key);
    // An absent member and one of another type both give "", so callers cannot tell them apart
    // from an empty string.
    return v && v->type == Type::String ? v->text : std::string();
}

bool JsonValue::flag_of(std::string_view key) const {
    const JsonValue* v = get(key);
    return v && v->type == Type::Bool && v->flag;
}

bool parse_json(std::string_view text, JsonValue& out) {
    // Resetting first clears anything left from an earlier value held in `out`.
    out = JsonValue{};
    return Reader(text).document(out);
}

std::string json_string(std::string_view text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

}  // namespace ogl::publish
