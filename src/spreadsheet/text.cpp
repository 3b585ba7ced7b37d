// Texts as the model keeps them: the stages' Windows-1251 view and, when it
// loses characters, the exact spelling beside it.
#include <memory>

#include "common/cp1251.h"
#include "common/utf.h"
#include "spreadsheet/book.h"

namespace ogl::sheet {

ExactText ExactText::from_utf8(std::string_view utf8) {
    ExactText t;
    bool exact = true;
    t.view = cp1251::from_utf8(utf8, &exact);
    if (!exact) t.exact = std::make_shared<const std::string>(utf8);
    return t;
}

ExactText ExactText::from_utf16(std::u16string_view utf16) {
    ExactText t;
    bool exact = true;
    t.view = cp1251::from_utf16(utf16, &exact);
    if (!exact) t.exact = std::make_shared<const std::string>(utf::to_utf8(utf16));
    return t;
}

std::string ExactText::utf8() const { return exact ? *exact : cp1251::to_utf8(view); }

Cell ExactText::cell(std::uint32_t style) const {
    if (!shared_.is_text() || shared_.text_value() != view) shared_ = wb::Value::text(view);
    Cell c;
    c.value = shared_;
    c.style = style;
    c.exact = exact;
    return c;
}

std::u16string to_utf16(std::string_view utf8) { return utf::to_utf16(utf8); }

}  // namespace ogl::sheet
