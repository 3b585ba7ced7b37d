// Template formatter for every output line and message.
//
//   "%s", "%d"       the next argument, as text or as a decimal integer
//   "%0:s", "%1:d"   the argument of that number; the next bare placeholder
//                    continues after it
//   "%%"             one "%"
//
// A placeholder whose argument is missing, or whose kind does not match the
// argument ("%d" given a text), throws FormatError. Texts are inserted as
// they are: no escaping of any kind.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace ogl {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One argument of Format: a text or an integer.
class FormatArg {
public:
    FormatArg(std::string_view text) : value_(std::string(text)) {}
    FormatArg(const std::string& text) : value_(text) {}
    FormatArg(const char* text) : value_(std::string(text)) {}
    FormatArg(int number) : value_(static_cast<std::int64_t>(number)) {}
    FormatArg(long number) : value_(static_cast<std::int64_t>(number)) {}
    FormatArg(long long number) : value_(static_cast<std::int64_t>(number)) {}
    FormatArg(unsigned number) : value_(static_cast<std::int64_t>(number)) {}
    FormatArg(unsigned long number) : value_(static_cast<std::int64_t>(number)) {}

    bool is_text() const { return std::holds_alternative<std::string>(value_); }
    const std::string& text() const { return std::get<std::string>(value_); }
    std::int64_t number() const { return std::get<std::int64_t>(value_); }

private:
    std::variant<std::string, std::int64_t> value_;
};

std::string Format(std::string_view tmpl, std::initializer_list<FormatArg> args);

}  // namespace ogl
