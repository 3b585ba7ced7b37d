#include "common/collate.h"

#include <memory>
#include <stdexcept>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "common/cp1251.h"

namespace ogl {

namespace {

icu::Collator& russian_collator() {
    static std::unique_ptr<icu::Collator> coll = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale("ru", "RU"), status));
        if (U_FAILURE(status) || !c) throw std::runtime_error("Нет правил сортировки ICU для русского языка");
        c->setStrength(icu::Collator::SECONDARY);
        return c;
    }();
    return *coll;
}

icu::UnicodeString to_ustring(std::string_view s) {
    const std::u16string u = cp1251::to_utf16(s);
    return icu::UnicodeString(u.data(), static_cast<int32_t>(u.size()));
}

}  // namespace

int collate_compare(std::string_view a, std::string_view b) {
    if (a == b) return 0;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult r = russian_collator().compare(to_ustring(a), to_ustring(b), status);
    if (U_FAILURE(status)) return a < b ? -1 : 1;
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

std::string collate_key(std::string_view text) {
    const icu::UnicodeString u = to_ustring(text);
    const icu::Collator& coll = russian_collator();
    std::string key(static_cast<std::size_t>(u.length()) * 4 + 16, '\0');
    int32_t n = coll.getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (n > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(n));
        n = coll.getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), n);
    }
    // The key ends with a zero byte that is not part of it.
    key.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return key;
}

}  // namespace ogl
