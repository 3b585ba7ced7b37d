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
        if (U_FAILURE(status) || !c) throw std::runtime_error("ICU collation for Russian is not available");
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

}  // namespace ogl
