#include "common/format.h"

#include <vector>

namespace ogl {

std::string Format(std::string_view tmpl, std::initializer_list<FormatArg> args) {
    const std::vector<const FormatArg*> list = [&] {
        std::vector<const FormatArg*> v;
        for (const auto& a : args) v.push_back(&a);
        return v;
    }();
    std::string out;
    out.reserve(tmpl.size() + 32);
    std::size_t next = 0;
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        const char ch = tmpl[i];
        if (ch != '%') {
            out.push_back(ch);
            continue;
        }
        if (i + 1 >= tmpl.size()) throw FormatError("шаблон кончается одиночным знаком '%'");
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
                if (n > 1000000) throw FormatError("слишком большой номер подстановки в шаблоне");
                ++k;
            }
            if (k >= tmpl.size() || tmpl[k] != ':')
                throw FormatError("неверная подстановка в шаблоне");
            index = n;
            j = k + 1;
        }
        if (j >= tmpl.size()) throw FormatError("шаблон кончается внутри подстановки");
        const char kind = tmpl[j];
        if (kind != 's' && kind != 'd') throw FormatError(std::string("неизвестная подстановка %") + kind);
        if (index >= list.size()) throw FormatError("в шаблоне больше подстановок, чем значений");
        const FormatArg& arg = *list[index];
        if (kind == 's') {
            if (arg.is_text())
                out += arg.text();
            else
                out += std::to_string(arg.number());
        } else {
            if (arg.is_text()) throw FormatError("подстановке %d дан текст");
            out += std::to_string(arg.number());
        }
        next = index + 1;
        i = j;
    }
    return out;
}

}  // namespace ogl
