#include "common/format.h"

#include <charconv>

namespace ogl {

std::string Format(std::string_view tmpl, std::initializer_list<FormatArg> args) {
    const FormatArg* const list = args.begin();
    // The result in one allocation for the common templates: the template,
    // every text argument once and room for the numbers.
    std::size_t size = tmpl.size();
    for (const FormatArg& a : args) size += a.is_text() ? a.text().size() : 20;
    std::string out;
    out.reserve(size);
    auto append_number = [&out](std::int64_t value) {
        char digits[24];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
        out.append(digits, end);
    };
    std::size_t next = 0;
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        const char ch = tmpl[i];
        if (ch != '%') {
            // The literal run up to the next placeholder in one piece.
            const std::size_t stop = tmpl.find('%', i);
            const std::size_t end = stop == std::string_view::npos ? tmpl.size() : stop;
            out.append(tmpl.substr(i, end - i));
            i = end - 1;
            continue;
        }
        if (i + 1 >= tmpl.size()) throw FormatError("template ends with a lone '%'");
        if (tmpl[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        std::size_t index = next;
        if (tmpl[j] >= '0' && tmpl[j] <= '9') {
            std::size_t k = j;
            std::size_t n = 0;
            while (k < tmpl.size() && tmpl[k] >= '0' && tmpl[k] <= '9') {
                n = n * 10 + static_cast<std::size_t>(tmpl[k] - '0');
                if (n > 1000000) throw FormatError("placeholder index too large");
                ++k;
            }
            if (k >= tmpl.size() || tmpl[k] != ':')
                throw FormatError("bad placeholder in template");
            index = n;
            j = k + 1;
        }
        if (j >= tmpl.size()) throw FormatError("template ends inside a placeholder");
        const char kind = tmpl[j];
        if (kind != 's' && kind != 'd') throw FormatError(std::string("unknown placeholder %") + kind);
        if (index >= args.size()) throw FormatError("template has more placeholders than arguments");
        const FormatArg& arg = list[index];
        if (kind == 's') {
            if (arg.is_text())
                out += arg.text();
            else
                append_number(arg.number());
        } else {
            if (arg.is_text()) throw FormatError("%d given a text argument");
            append_number(arg.number());
        }
        next = index + 1;
        i = j;
    }
    return out;
}

}  // namespace ogl
