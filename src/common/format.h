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

namespace ogl {

class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One argument of Format: a text or an integer. A text argument is a view of
// the caller's text, which lives until the end of the call's full expression,
// so passing arguments copies nothing.
class FormatArg {
public:
    FormatArg(std::string_view text) : text_(text), is_text_(true) {}
    FormatArg(const std::string& text) : text_(text), is_text_(true) {}
    FormatArg(const char* text) : text_(text), is_text_(true) {}
    FormatArg(int number) : number_(number) {}
    FormatArg(long number) : number_(number) {}
    FormatArg(long long number) : number_(number) {}
    FormatArg(unsigned number) : number_(number) {}
    FormatArg(unsigned long number) : number_(static_cast<std::int64_t>(number)) {}

    bool is_text() const { return is_text_; }
    std::string_view text() const { return text_; }
    std::int64_t number() const { return number_; }

private:
    std::string_view text_;
    std::int64_t number_ = 0;
    bool is_text_ = false;
};

std::string Format(std::string_view tmpl, std::initializer_list<FormatArg> args);

// Format appending to `out` instead of making a new text: a line built from
// several pieces takes one allocation, or none when `out` has room. A
// template error throws FormatError with `out` left as it was.
void append_format(std::string& out, std::string_view tmpl, std::initializer_list<FormatArg> args);

// A number in plain decimal, as "%d" writes it, appended to `out`.
void append_decimal(std::string& out, std::int64_t value);

}  // namespace ogl
