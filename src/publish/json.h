// JSON as the browser's DevTools protocol speaks it: a reader of whole
// messages into a tree, and the quoting of a text for a command.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ogl::publish {

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool flag = false;                                       // a Bool's value
    std::string text;                                        // a String's value (UTF-8), or a Number as written
    std::vector<JsonValue> items;                            // an Array's
    std::vector<std::pair<std::string, JsonValue>> members;  // an Object's, in order

    // The member `key` of an object (the first of that name); nullptr when
    // there is none or this is no object.
    const JsonValue* get(std::string_view key) const;
    // A member's text when it is a string, else "".
    std::string string_of(std::string_view key) const;
    // A member's value when it is true or false, else false.
    bool flag_of(std::string_view key) const;
};

// Reads one JSON value that fills `text` (blanks around it allowed); false
// for anything else. Nesting deeper than 64 levels is refused.
bool parse_json(std::string_view text, JsonValue& out);

// `text` as a JSON string, quotes included.
std::string json_string(std::string_view text);

}  // namespace ogl::publish
