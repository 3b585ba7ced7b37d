/*
 * Fills placeholder templates with text and integer arguments. Format and append_format both
 * reserve room estimated by result_size, then pass the template and the argument array to
 * format_into, which walks the template once, copying literal runs and filling each placeholder in
 * turn. append_format cuts `out` back to its earlier length when a template error is thrown.
 */
#include "common/format.h"

#include <charconv>

namespace ogl {

void append_decimal(std::string& out, std::int64_t value) {
    char digits[24];
    // 24 bytes hold the longest int64 in decimal, "-9223372036854775808", which is 20 characters.
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

namespace {

// The placeholders of `tmpl` filled from list[0 .. count), appended to out.
void format_into(std::string& out, std::string_view tmpl, const FormatArg* list, std::size_t count) {
    std::size_t next = 0;
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        const char ch = tmpl[i];
        if (ch != '%') {
            // The literal run up to the next placeholder in one piece.
            const std::size_t stop = tmpl.find('%', i);
            const std::size_t end = stop == std::string_view::npos ? tmpl.size() : stop;
            out.append(tmpl.substr(i, end - i));
            // Setting i to end - 1 lets the loop's ++i land on the next '%', or end the loop when
            // none is left.
            i = end - 1;
            continue;
        }
        if (i + 1 >= tmpl.size()) throw FormatError("шаблон кончается одиночным знаком '%'");
        if (tmpl[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        // A bare placeholder takes `next`; for "%1:s %s" the first uses argument 1 and the second
        // argument 2.
        std::size_t index = next;
        if (tmpl[j] >= '0' && tmpl[j] <= '9') {
            std::size_t k = j;
            std::size_t n = 0;
            while (k < tmpl.size() && tmpl[k] >= '0' && tmpl[k] <= '9') {
                n = n * 10 + static_cast<std::size_t>(tmpl[k] - '0');
                // The cap keeps n from overflowing on a long run of digits; any index past count
                // is refused later anyway.
                if (n > 1000000) throw FormatError("слишком большой номер подстановки в шаблоне");
                ++k;
            }
            if (k >= tmpl.size() || tmpl[k] != ':') throw FormatError("неверная подстановка в шаблоне");
            index = n;
            j = k + 1;
        }
        if (j >= tmpl.size()) throw FormatError("шаблон кончается внутри подстановки");
        const char kind = tmpl[j];
        if (kind != 's' && kind != 'd') throw FormatError(std::string("неизвестная подстановка %") + kind);
        if (index >= count) throw FormatError("в шаблоне больше подстановок, чем значений");
        const FormatArg& arg = list[index];
        if (kind == 's') {
            if (arg.is_text())
                out += arg.text();
            else
                append_decimal(out, arg.number());
        } else {
            if (arg.is_text()) throw FormatError("подстановке %d дан текст");
            append_decimal(out, arg.number());
        }
        // The next bare placeholder continues after the argument just used, whether it was
        // numbered or bare.
        next = index + 1;
        i = j;
    }
}

// Room for the result in one step for the common templates: the template,
// every text argument once and room for the numbers.
std::size_t result_size(std::string_view tmpl, std::initializer_list<FormatArg> args) {
    std::size_t size = tmpl.size();
    // 20 bytes a number, the widest int64 in decimal, sign included.
    for (const FormatArg& a : args) size += a.is_text() ? a.text().size() : 20;
    return size;
}

}  // namespace

std::string Format(std::string_view tmpl, std::initializer_list<FormatArg> args) {
    std::string out;
    out.reserve(result_size(tmpl, args));
    format_into(out, tmpl, args.begin(), args.size());
    return out;
}

void append_format(std::string& out, std::string_view tmpl, std::initializer_list<FormatArg> args) {
    const std::size_t size = result_size(tmpl, args);
    const std::size_t start = out.size();
    // Reserving only when the spare capacity is short keeps a string that already has room from
    // being reallocated.
    if (out.capacity() - start < size) out.reserve(start + size);
    try {
        format_into(out, tmpl, args.begin(), args.size());
    } catch (...) {
        // Dropping the partly written result leaves `out` as the caller gave it.
        out.resize(start);
        throw;
    }
}

}  // namespace ogl
